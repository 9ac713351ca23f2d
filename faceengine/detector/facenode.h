#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"
#include "faceengine/detector/profilealignment.h"

struct FaceDetector;

// One face of the detector's list. The caller reads the box, faceAngle, the eye boxes and pose.
struct FaceNode {
  // Copy of reportedRect made each time the face is handed out.
  DetectorRegion rect;
  std::int32_t faceAngle;
  // min(score, 100).
  std::int32_t confidence;
  // In still images the group label of merging.
  std::int32_t faceId;
  // 128 at creation; handed out limited to 100.
  std::int32_t quality;
  std::int32_t reserved;
  std::int32_t reportedValues[3];
  DetectorRegion eyeA;
  DetectorRegion eyeB;
  // Left zero by the detector.
  DetectorRegion mouth;
  std::int32_t pose;
  DetectorRegion reportedRect;
  std::int32_t callerValue;
  // Set by the scan while the face lies across the rows it scans.
  std::int32_t rowMark;
  FaceNode *next;
  FaceNode *previous;
  std::int32_t lumaLow, lumaMean, lumaHigh;
  std::int32_t cbLow, cbHigh, crLow, crHigh;
  std::int32_t skinLevelCounts[3];
  std::int32_t detectAngle;
  std::int32_t detectPose;
  std::int32_t hitCount;
  // The box that verification shifts and merging averages.
  DetectorRegion trackRect;
  DetectorRegion lastRawRect;
  std::int32_t trackingValues[4];
  std::int32_t age;
  std::int32_t startArea;
  DetectorRegion previousRect;
  std::int32_t stateWord;
  std::int32_t confirmations;
  std::int32_t lumaDeviation;
  std::int32_t score;
  std::int32_t clearedValues[2];
  std::int32_t colourCheck;
  // Position, angle and two eye histories of tracking.
  void *buffers[4];
  std::int32_t eyeEarlyStop;
  std::int32_t missedFrames;
  std::int32_t eyeDistance;
  // Column and row colour profiles of tracking; their data belongs to the node.
  ProfileDescriptor columnProfile;
  ProfileDescriptor rowProfile;
  // Tracking: the recent raw boxes that smooth the reported one, and the motion that predicts it.
  std::int32_t missedNow;
  DetectorRegion positionHistory[10];
  std::int32_t historyCount;
  std::int32_t historyNext;
  DetectorRegion historyMeanRect;
  // Centre motion per frame in x and y.
  std::int32_t predictedMotion[2];
  DetectorRegion predictedRect;
  // The motion in 1/1024 of the box's width and height.
  std::int32_t motionX, motionY;
  // Tracking: entries held and next slot of the two eye-box rings (buffers[2], buffers[3]) and of the
  // angle ring (buffers[1]).
  std::int32_t eyeHistoryCount[2], eyeHistoryNext[2];
  std::int32_t angleHistoryCount, angleHistoryNext;
};

typedef FaceNode FaceDetectorFace;

// The list lives in the detector, in creation order; links of the end nodes are null.
struct FaceNodeList {
  FaceNode *first;
  FaceNode *last;
};

void FaceDetector_AppendFace(FaceNodeList *list, FaceNode *node);
void FaceDetector_UnlinkFace(FaceNodeList *list, FaceNode *node);

// Unlinks the node from the detector's list when it is there, frees its buffers and the node; null
// does nothing.
void FaceDetector_FreeFace(FaceDetector *detector, FaceNode *node);

// Groups the raw hits of a scan by angle and overlap, blends each group into its best member and
// drops the weaker of strongly overlapping results.
void FaceDetector_MergeFaces(FaceDetector *detector);

// Frees every node; 0.
std::int32_t FaceDetector_ClearFaces(FaceDetector *detector);
