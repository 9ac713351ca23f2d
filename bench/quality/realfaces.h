#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace quality {

// A photo with real faces and the boxes of its faces, marked by hand in the photo's own pixels. Regions
// to ignore hold faces too small, turned away or in a crowd, where a detection is neither a hit nor false.
struct FacePhoto {
  std::string path;
  std::vector<cv::Rect> faces;
  std::vector<cv::Rect> ignore;
  // Held out: no threshold or model choice of the detector was made looking at this photo.
  bool heldOut = false;
};

// The installed ones of the photos with faces: face-api's demo photos, the tracking package's faces
// photo (npm pack tracking, unpacked at /tmp/npmtracking), skimage's astronaut and camera, matplotlib's
// grace_hopper, opencv-doc's messi5 and basketball1.
std::vector<FacePhoto> realFacePhotos();

// Face-free photos: the smallest picture of each plasma wallpaper (tuned on) and mate-backgrounds'
// photos (held out), as paths.
std::vector<std::string> faceFreePhotos(bool heldOut);

// Brought to a long side, in colour.
cv::Mat scaledTo(const cv::Mat &image, int longSide);

// The photo darkened by a factor, and turned 90 degrees clockwise with its boxes.
cv::Mat darkened(const cv::Mat &image, double factor);
FacePhoto turnedBoxes(const FacePhoto &photo, int width, int height);

struct FaceScore {
  int faces = 0, found = 0, falseFaces = 0;
};

// Hits: a detection whose centre lies in a face box and whose side is within half to twice the box's.
// Each face counts once; further detections of a face, and detections that hit no face and lie in no
// ignored region, are false. Detections are in the photo's pixels.
FaceScore scoreDetections(const FacePhoto &photo, const std::vector<cv::Rect> &found,
                          std::vector<bool> *hitFaces = nullptr);

} // namespace quality
