#pragma once

#include <cstdint>

#include "faceengine/kit/beautyworker.h"
#include "faceengine/kit/beautyworkerpool.h"
#include "faceengine/shape/beautywarp.h"

// Renders a warp into an image in place, face region by face region, in horizontal strips whose source
// rows (and the rows the displacement reaches above and below) live in the warp's working copy; each
// strip's rows are spread over four threads. Every region reads the image as it was before the call.

// The thread primitives the rendering uses; the kit's unless a test installed others.
struct BeautyWarpThreading {
  FaceEngineStatus (*workerCreate)(BeautyWorker **worker);
  FaceEngineStatus (*workerPost)(BeautyWorker *worker, BeautyJobFunction function, void *argument);
  void *(*workerWait)(BeautyWorker *worker);
  FaceEngineStatus (*workerDestroy)(BeautyWorker *worker);
  FaceEngineStatus (*workerKill)(BeautyWorker *worker);
  FaceEngineStatus (*poolCreate)(FaceAllocator *allocator, BeautyWorkerPool **pool);
  FaceEngineStatus (*poolPost)(BeautyWorkerPool *pool, BeautyJobFunction function, const void *argument,
                               std::uint32_t size);
  void (*poolStart)(BeautyWorkerPool *pool);
  void (*poolWait)(BeautyWorkerPool *pool);
  void (*poolStop)(BeautyWorkerPool *pool);
  void (*poolDestroy)(BeautyWorkerPool *pool);
};

// Null installs the kit's primitives again.
void Beauty_InstallWarpThreading(const BeautyWarpThreading *threading);
const BeautyWarpThreading *Beauty_KitWarpThreading();

// Slot 6: warps image in place (second must be given; it and the reserved arguments are not read).
// 0; -4 for null arguments or a format without a renderer (0x20000001, 0x20000002, 0x20200001,
// 0x30100001, 0x30200001 have one); -3 when the mesh or a working copy cannot be made (regions already
// rendered stay so). A strip whose threads cannot be had is rendered on the calling thread.
FaceEngineStatus Beauty_WarpApplyThreaded(BeautyLibrary *library, BeautyWarp *warp, BeautyImage *image,
                                          BeautyImage *second, void *reserved1, void *reserved2);

// The face region of a work record in the image (even position and size), as the rendering cuts it:
// the head box snapped outwards to mesh cells. False when the face has none or it is empty.
bool Beauty_WarpFaceRegion(const BeautyLibrary *library, const BeautyWarp *warp, const BeautyFaceWork &record,
                           std::int32_t imageWidth, std::int32_t imageHeight, BeautyRect *region);

// Rows per strip for a region width, the format and the overlap R above and below.
std::int32_t Beauty_WarpStripRows(std::uint32_t regionWidth, BeautyPixelFormat format, std::int32_t reach);
