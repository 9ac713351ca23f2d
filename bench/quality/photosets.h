#pragma once

#include <string>
#include <vector>

#include "bench/quality/qualitypicture.h"

namespace quality {

struct Photo {
  std::string name;
  std::string path;
  // The reference is a grainy, film-like copy of the photo rather than the photo itself.
  bool film = false;
};

// One kind of photographs, measured and reported on its own. A held-out set is never tuned on.
struct PhotoSet {
  std::string name;
  std::vector<Photo> photos;
  bool heldOut = false;
};

// The sets the harness knows, by name: "plasma", "mate", "skimage", "lomiri", "film", "opencvdoc",
// "opencvfilm", "faceapi", "dlibfaces", "dlibfilm", "objects" and "objectsfilm" (tuned on; the "film"
// sets are the photographs as grainy film-like scans, "faceapi" the face-api package's demo photos,
// "dlibfaces" libdlib's example photographs of faces, "objects" photographs of things indoors), and
// "stills" and "stillsfilm" (street scenes, things on white and a video frame, tuned on since), and the
// held-out "signs" and "signsfilm" (street signs, shop fronts, a plant, a robin and a dog).
const std::vector<std::string> &photoSetNames();
// False for an unknown name; a set whose package is missing comes back empty.
bool photoSet(const std::string &name, PhotoSet *out);
// Every .jpg and .png of a folder, as one set.
PhotoSet folderSet(const std::string &folder);

// A scanned film photograph made from a photo: a soft toe and shoulder, and grain that is strongest in
// the mid-tones, clumped over neighbouring pixels and mostly shared by the three channels. The seed
// makes the grain the same on every run.
Picture filmCopy(const Picture &in, unsigned seed);

} // namespace quality
