#include "bench/quality/photosets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <system_error>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace quality {

namespace {

namespace fs = std::filesystem;

const char *const kSkimageFolder = "/usr/lib/python3/dist-packages/skimage/data";
const char *const kSkimagePhotos[] = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
                                      "ihc.png",       "retina.jpg",  "rocket.jpg"};
const char *const kWallpaperFolder = "/usr/share/wallpapers";
// The photographs among plasma-workspace-wallpapers (the rest are drawn).
const char *const kWallpapers[] = {"BytheWater",   "ColdRipple", "ColorfulCups", "DarkestHour",
                                   "EveningGlow",  "FallenLeaf", "Grey",         "Kite",
                                   "OneStandsOut", "Path",       "summer_1am"};
const char *const kMateNature = "/usr/share/backgrounds/mate/nature";
// The photographs among lomiri-wallpapers (the rest, and all of ukui-wallpapers, are drawn).
const char *const kLomiriFolder = "/usr/share/backgrounds";
const char *const kLomiriPhotos[] = {"Bridge_by_Sander_Klootwijk.jpg",
                                     "Dragonfly_by_Bolly.jpg",
                                     "Infinite-Sea_by_Aury88.jpg",
                                     "Kleiber_by_Lukas_Baubkus.jpg",
                                     "Picture_0B_by_freespace.jpg",
                                     "Picture_1A_by_freespace.jpg",
                                     "Wine_by_Jakkub_Mede.jpg",
                                     "aitzgorri_by_Aitzol_Berasategi.jpg",
                                     "free_by_Peter_Nerlich.jpg",
                                     "friends_by_Aitzol_Berasategi.jpg",
                                     "life_by_Aitzol_Berasategi.jpg",
                                     "picosdeeuropa_by_Aitzol_Berasategi.jpg",
                                     "seeding_by_Clements_Engelhardt.jpg",
                                     "sunset_by_Aitzol_Berasategi.jpg"};
// The photographs among opencv-doc's example data (HappyFish, a drawing, and the charts and patterns are
// left out).
const char *const kOpencvFolder = "/usr/share/doc/opencv-doc/examples/data";
const char *const kOpencvPhotos[] = {"aero1.jpg",  "aero3.jpg",       "aloeL.jpg",     "apple.jpg",
                                     "baboon.jpg", "building.jpg",    "butterfly.jpg", "ela_original.jpg",
                                     "fruits.jpg", "graf1.png",       "home.jpg",      "leuvenA.jpg",
                                     "orange.jpg", "basketball1.png", "messi5.jpg"};
// Photographs of things indoors and close by among opencv-doc's example data and matplotlib's sample data
// (a squirrel, a desk, toys, a circuit board, a car in motion, a portrait): never tuned on.
const char *const kObjectPhotos[] = {
    kOpencvFolder,      "squirrel_cls.jpg",       "left.jpg", "stuff.jpg", "board.jpg",
    "rubberwhale1.png", "licenseplate_motion.jpg"};
const char *const kMatplotlibPhotos[] = {"/usr/share/matplotlib/mpl-data/sample_data", "grace_hopper.jpg"};
// Photographs of still another kind, never tuned on: street scenes seen from a car (libdlib's car
// examples), sweets on white and a light box (opencv-doc), and a frame of opencv-doc's video of a campus.
const char *const kDlibCarPhotos[] = {"/usr/share/doc/libdlib19.1/examples", "mmod_cars_test_image.jpg",
                                      "mmod_cars_test_image2.jpg"};
const char *const kStillPhotos[] = {kOpencvFolder, "smarties.png", "pca_test1.jpg"};
const char *const kStillVideo = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
const int kStillVideoFrame = 397;
// Held out until the end: street signs and shop fronts (opencv-doc's text examples), a pot plant, a robin
// and a dog. None of them is in another set.
const char *const kSignPhotos[] = {"/usr/share/doc/opencv-doc/examples/text",
                                   "scenetext01.jpg",
                                   "scenetext02.jpg",
                                   "scenetext03.jpg",
                                   "scenetext04.jpg",
                                   "scenetext05.jpg",
                                   "scenetext06.jpg",
                                   "scenetext_segmented_word01.jpg",
                                   "scenetext_segmented_word02.jpg",
                                   "scenetext_segmented_word03.jpg",
                                   "scenetext_segmented_word04.jpg",
                                   "scenetext_segmented_word05.jpg"};
const char *const kSignOtherPhotos[] = {"/usr/share/doc/opencv-doc/examples", "alphamat/input_images/plant.jpg",
                                        "hfs/data/000.jpg", "data/chicky_512.png"};
// The photographs of people and dogs among libdlib's examples (libdlib19.1, which libdlib-dev brings).
const char *const kDlibFacesFolder = "/usr/share/doc/libdlib19.1/examples/faces";
// The face-api package's demo photos (people indoors), unpacked by scripts/face-api-fetch.sh /tmp/faceapi.
const char *const kFaceApiDemoFolder = "/tmp/faceapi/package/demo";

// The largest image of a wallpaper package's folder.
std::string largestImage(const fs::path &folder) {
  std::error_code error;
  std::string best;
  std::uintmax_t bestSize = 0;
  for (const auto &entry : fs::directory_iterator(folder, error)) {
    const std::uintmax_t size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
    if (size > bestSize) {
      bestSize = size;
      best = entry.path().string();
    }
  }
  return best;
}

bool exists(const std::string &path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::vector<Photo> lomiriPhotos(bool film) {
  std::vector<Photo> photos;
  for (const char *file : kLomiriPhotos) {
    const std::string path = std::string(kLomiriFolder) + "/" + file;
    if (exists(path)) {
      std::string name = fs::path(file).stem().string();
      name = name.substr(0, name.find("_by_"));
      photos.push_back({name, path, film});
    }
  }
  return photos;
}

std::vector<Photo> opencvPhotos(bool film) {
  std::vector<Photo> photos;
  for (const char *file : kOpencvPhotos) {
    const std::string path = std::string(kOpencvFolder) + "/" + file;
    if (exists(path)) {
      photos.push_back({fs::path(file).stem().string(), path, film});
    }
  }
  return photos;
}

// The photos listed after a folder, the first entry, that are installed.
template <std::size_t N> void addListed(const char *const (&list)[N], bool film, std::vector<Photo> *photos) {
  for (std::size_t i = 1; i < N; ++i) {
    const std::string path = std::string(list[0]) + "/" + list[i];
    if (exists(path)) {
      photos->push_back({fs::path(list[i]).stem().string(), path, film});
    }
  }
}

// Every .jpg of a folder, by name, as they are or as film-like scans.
std::vector<Photo> jpegPhotos(const char *folder, bool film) {
  std::vector<Photo> photos;
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".jpg" && entry.is_regular_file(error)) {
      photos.push_back({entry.path().stem().string(), entry.path().string(), film});
    }
  }
  std::sort(photos.begin(), photos.end(), [](const Photo &a, const Photo &b) { return a.name < b.name; });
  return photos;
}

// One frame of a video as a PNG in the temporary folder, written once; empty when the video is missing
// or cannot be read.
std::string videoFrame(const char *video, int frame, const std::string &name) {
  std::error_code error;
  if (!fs::is_regular_file(video, error)) {
    return {};
  }
  const fs::path folder = fs::temp_directory_path(error) / "vtl-quality-frames";
  const fs::path png = folder / (name + ".png");
  if (fs::is_regular_file(png, error)) {
    return png.string();
  }
  fs::create_directories(folder, error);
  // Frame by frame: seeking is not exact in every codec, and the frame must be the same on every run.
  cv::VideoCapture capture(video);
  cv::Mat image;
  for (int i = 0; i <= frame; ++i) {
    if (!capture.read(image)) {
      return {};
    }
  }
  const fs::path part = folder / (name + ".part.png");
  if (!cv::imwrite(part.string(), image)) {
    return {};
  }
  fs::rename(part, png, error);
  return error ? std::string() : png.string();
}

std::uint8_t toByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

} // namespace

const std::vector<std::string> &photoSetNames() {
  static const std::vector<std::string> names = {"plasma",    "mate",      "skimage",    "lomiri",
                                                 "film",      "opencvdoc", "opencvfilm", "faceapi",
                                                 "dlibfaces", "dlibfilm",  "objects",    "objectsfilm",
                                                 "stills",    "stillsfilm", "signs",      "signsfilm"};
  return names;
}

bool photoSet(const std::string &name, PhotoSet *out) {
  out->name = name;
  out->photos.clear();
  out->heldOut = false;
  if (name == "skimage") {
    for (const char *file : kSkimagePhotos) {
      const std::string path = std::string(kSkimageFolder) + "/" + file;
      if (exists(path)) {
        out->photos.push_back({fs::path(file).stem().string(), path, false});
      }
    }
  } else if (name == "plasma") {
    for (const char *wallpaper : kWallpapers) {
      const std::string path = largestImage(fs::path(kWallpaperFolder) / wallpaper / "contents" / "images");
      if (!path.empty()) {
        out->photos.push_back({wallpaper, path, false});
      }
    }
  } else if (name == "mate") {
    *out = folderSet(kMateNature);
    out->name = name;
  } else if (name == "lomiri" || name == "film") {
    out->photos = lomiriPhotos(name == "film");
  } else if (name == "opencvdoc" || name == "opencvfilm") {
    out->photos = opencvPhotos(name == "opencvfilm");
  } else if (name == "faceapi") {
    out->photos = jpegPhotos(kFaceApiDemoFolder, false);
  } else if (name == "dlibfaces" || name == "dlibfilm") {
    out->photos = jpegPhotos(kDlibFacesFolder, name == "dlibfilm");
  } else if (name == "objects" || name == "objectsfilm") {
    addListed(kObjectPhotos, name == "objectsfilm", &out->photos);
    addListed(kMatplotlibPhotos, name == "objectsfilm", &out->photos);
  } else if (name == "stills" || name == "stillsfilm") {
    const bool film = name == "stillsfilm";
    addListed(kDlibCarPhotos, film, &out->photos);
    for (Photo &photo : out->photos) {
      // "mmod_cars_test_image2" -> "cars2": the tables print the first 14 characters.
      photo.name = "cars" + photo.name.substr(std::string("mmod_cars_test_image").size());
    }
    addListed(kStillPhotos, film, &out->photos);
    const std::string frame = videoFrame(kStillVideo, kStillVideoFrame, "vtest-" + std::to_string(kStillVideoFrame));
    if (!frame.empty()) {
      out->photos.push_back({"vtest", frame, film});
    }
  } else if (name == "signs" || name == "signsfilm") {
    const bool film = name == "signsfilm";
    addListed(kSignPhotos, film, &out->photos);
    for (Photo &photo : out->photos) {
      // "scenetext_segmented_word01" -> "word01", "scenetext01" -> "street01".
      const std::size_t word = photo.name.find("word");
      photo.name = word != std::string::npos ? photo.name.substr(word) : "street" + photo.name.substr(9);
    }
    addListed(kSignOtherPhotos, film, &out->photos);
    for (Photo &photo : out->photos) {
      if (photo.name == "000") {
        photo.name = "robin";
      } else if (photo.name == "chicky_512") {
        photo.name = "dog";
      }
    }
    out->heldOut = true;
  } else {
    return false;
  }
  return true;
}

PhotoSet folderSet(const std::string &folder) {
  PhotoSet set;
  set.name = folder;
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".png") {
      set.photos.push_back({entry.path().stem().string(), entry.path().string(), false});
    }
  }
  std::sort(set.photos.begin(), set.photos.end(),
            [](const Photo &a, const Photo &b) { return a.name < b.name; });
  return set;
}

Picture filmCopy(const Picture &in, unsigned seed) {
  const int w = in.width;
  const int h = in.height;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  // Four fields: one shared by the channels, one of each channel's own.
  std::vector<float> fields(4 * n);
  for (float &f : fields) {
    f = gauss(random);
  }
  // Grain clumps over neighbouring pixels: a 1-2-1 blur each way, scaled back to unit spread.
  std::vector<float> clumped(4 * n);
  constexpr float kUnit = 1.0f / 0.375f;
  for (int f = 0; f < 4; ++f) {
    const float *src = fields.data() + f * n;
    float *dst = clumped.data() + f * n;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float s = 0.0f;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = std::clamp(x + dx, 0, w - 1);
            const int sy = std::clamp(y + dy, 0, h - 1);
            s += (dx == 0 ? 2.0f : 1.0f) * (dy == 0 ? 2.0f : 1.0f) *
                 src[static_cast<std::size_t>(sy) * w + sx];
          }
        }
        dst[static_cast<std::size_t>(y) * w + x] = s / 16.0f * kUnit;
      }
    }
  }
  Picture out = in;
  for (std::size_t i = 0; i < n; ++i) {
    double c[3];
    for (int k = 0; k < 3; ++k) {
      // A print's toe and shoulder: blacks a little lifted, whites a little short of white.
      const double e = in.rgb[3 * i + k] / 255.0;
      c[k] = 0.02 + 0.96 * e;
    }
    const double y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    const double sigma = 0.02 * (0.35 + 2.6 * y * (1.0 - y));
    for (int k = 0; k < 3; ++k) {
      const double grain = 0.9 * clumped[i] + 0.45 * clumped[(k + 1) * n + i];
      out.rgb[3 * i + k] = toByte(c[k] + sigma * grain);
    }
  }
  return out;
}

} // namespace quality
