#pragma once

#include <cstdint>

// The result of every face kit operation that returns a value.
typedef std::int32_t FaceEngineStatus;

enum : FaceEngineStatus {
  FaceStatus_Ok = 0,
  // A component failed without a code of its own (a thread that cannot be created).
  FaceStatus_Failed = -1,
  FaceStatus_DetectorFailed = -2,
  FaceStatus_OutOfMemory = -3,
  FaceStatus_BadArgument = -4,
  FaceStatus_NoFace = -5,
  FaceStatus_Unsupported = -6,
  FaceStatus_UnsupportedFormat = -7,
  FaceStatus_DataRejected = -9,
  FaceStatus_NothingFound = 97,
  FaceStatus_Cancelled = 98,
  FaceStatus_PartlyFound = 99,
  FaceStatus_GeometryOutside = 252,
  FaceStatus_PassOutOfMemory = 253,
  FaceStatus_WorkerBusy = 254,
};
