// The red-eye library through its C entry points, loaded from the plug-in folder. Red pupils are
// painted into the eyes that the correction engine's own face finder locates on a real portrait.

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/api/noiseredeyeapi.h"
#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Loads the plug-in once and looks up its three C entries by name. If loading or a lookup fails,
// the pointer concerned stays null and nothing is thrown, so a test must check ok() before it
// calls through one.
struct RedEyeLib {
  void *handle = nullptr;
  ReDetectAutoEx_t detect = nullptr;
  ReCorrectRegions_t correct = nullptr;
  ReListEmpty_t empty = nullptr;

  RedEyeLib() {
    // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a test. RTLD_LOCAL keeps
    // the library's symbols out of later lookups by other libraries, so the tests reach it through
    // dlsym.
    handle = dlopen((std::string(VTL_PLUGIN_DIR) + "/" + VTL_REDEYE_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
      detect = reinterpret_cast<ReDetectAutoEx_t>(dlsym(handle, "ReDetectAutoEx"));
      correct = reinterpret_cast<ReCorrectRegions_t>(dlsym(handle, "ReCorrectRegions"));
      empty = reinterpret_cast<ReListEmpty_t>(dlsym(handle, "ReListEmpty"));
    }
  }
  ~RedEyeLib() {
    if (handle != nullptr) {
      dlclose(handle);
    }
  }
  // Covers a failed dlopen too, because the pointers are then still null.
  bool ok() const { return detect && correct && empty; }
};

// Loaded on the first call and closed at process exit, so the tests in one run share a single
// copy, and anything the library remembers carries over from one test to the next.
RedEyeLib &lib() {
  static RedEyeLib instance;
  return instance;
}

// The library's format code of an engine format code (the blue-first 16-bit format with alpha has
// none: the platform swaps it to red first).
int libraryCode(int format) {
  // Indexed by engine format, which must be 0 to 7: format 2 gives 21, and format 4 gives -1.
  const int codes[8] = {2, 5, 21, 15, -1, 3, 7, 22};
  return codes[format];
}

// The record borrows the image's pixels. The image must outlive it and its buffer must not move,
// and a correction through the record changes the image itself.
RedEyeImageRecord record(TestImage &image) {
  RedEyeImageRecord r;
  r.width = image.width;
  r.height = image.height;
  r.format = libraryCode(image.format);
  r.stride = image.stride;
  r.pixels = image.bytes.data();
  return r;
}

// Centre and pupil radius in pixels, with whole coordinates at pixel centres.
struct Eye {
  float x, y, pupil;
};

// A red pupil with a white catchlight up and left of its centre.
void paintRedPupil(TestImage &image, const Eye &e) {
  // The margin of 2 makes up for truncating the radius and the centre, so the square holds the
  // whole disc.
  const int reach = static_cast<int>(e.pupil) + 2;
  for (int y = static_cast<int>(e.y) - reach; y <= static_cast<int>(e.y) + reach; ++y) {
    for (int x = static_cast<int>(e.x) - reach; x <= static_cast<int>(e.x) + reach; ++x) {
      const float d = std::hypot(x - e.x, y - e.y);
      const float c = std::hypot(x - (e.x - 0.35f * e.pupil), y - (e.y - 0.35f * e.pupil));
      // Tested before the pupil because the catchlight lies inside it. With radius 6 its centre is
      // 2.1 pixels left and up, about 3 away, and its own radius is 2, so it ends about 5 from the
      // centre and red still surrounds it.
      if (c <= 0.25f * e.pupil + 0.5f) {
        image.setPixel(x, y, Rgb{0.97f, 0.97f, 0.97f}, 255);
      } else if (d <= e.pupil) {
        image.setPixel(x, y, Rgb{0.78f, 0.12f, 0.1f}, 255);
      }
    }
  }
}

// Uses the same 0.35 offset as paintRedPupil, and the two must change together. For an eye at
// 150,120 with radius 6 it reads pixel 148,118.
Rgb catchlight(const TestImage &image, const Eye &e) {
  return image.pixel(static_cast<int>(std::lround(e.x - 0.35f * e.pupil)),
                     static_cast<int>(std::lround(e.y - 0.35f * e.pupil)));
}

// The portrait and its two eyes (the engine's face list of a small photo is in its own pixels).
bool portraitEyes(TestImage *portrait, std::vector<Eye> *eyes) {
  if (!readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", portrait)) {
    return false;
  }
  vtlengine::CorrectionEngine engine;
  vtlengine::ImageView view;
  vtlengine::makeImageView(portrait->bytes.data(), portrait->width, portrait->height, portrait->stride,
                           portrait->format, &view);
  // The caller owns the profile that analyse returns, so the unique_ptr frees it on each return
  // path.
  std::unique_ptr<vtlengine::EngineProfile> profile(engine.analyse(&view));
  // The order matters: the null test guards the face count, which guards faces[0]. A weak eye
  // score is refused because the pupils would be painted in the wrong place.
  if (profile == nullptr || profile->faceCount < 1 || profile->faces[0].eyeScore <= 50) {
    return false;
  }
  const VTL_FAE_FACE &f = profile->faces[0];
  for (const std::int32_t *r : {f.leftEye, f.rightEye}) {
    // The four numbers are used as left, top, width and height. A box 20 wide gives a pupil radius
    // of 3.2; one 12 wide would give 1.92 and is raised to 2.5, so that there is enough pupil to
    // sample.
    eyes->push_back(Eye{r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f, std::max(2.5f, r[2] * 0.16f)});
  }
  return true;
}

// Repacks the picture in another format and enlarges it by repeating pixels: with factor 2,
// columns 6 and 7 both read column 3. No new colours are blended in at the pupil's edge.
TestImage converted(const TestImage &image, int format, int factor = 1) {
  return makeImage(image.width * factor, image.height * factor, format,
                   [&](int x, int y) { return image.pixel(x / factor, y / factor); });
}

// The pupil is dark and neutral, its catchlight still white.
void expectCorrected(const TestImage &image, const Eye &e, const char *what) {
  int red = 0, total = 0;
  for (int a = 0; a < 8; ++a) {
    // Eight points 45 degrees apart on a ring at 0.55 of the radius. For the eye at 150,120 with
    // radius 6, points 4 and 5 fall on the catchlight and are skipped, which leaves six.
    const float angle = 0.785398f * a + 0.3f;
    const int x = static_cast<int>(std::lround(e.x + 0.55f * e.pupil * std::cos(angle)));
    const int y = static_cast<int>(std::lround(e.y + 0.55f * e.pupil * std::sin(angle)));
    if (std::hypot(x - (e.x - 0.35f * e.pupil), y - (e.y - 0.35f * e.pupil)) <= 0.35f * e.pupil + 1.0f) {
      continue; // the catchlight
    }
    const Rgb p = image.pixel(x, y);
    ++total;
    // A point fails if its red is still bright or still leads the stronger of green and blue by
    // more than 0.12. The painted red fails both ways: 0.78 is over 0.35, and its lead is 0.66.
    red += (p.r > 0.35f || p.r - std::max(p.g, p.b) > 0.12f) ? 1 : 0;
  }
  // Without at least five samples, a red count of zero would prove nothing.
  EXPECT_GT(total, 4);
  EXPECT_EQ(red, 0) << what << ": the pupil is dark";
  const Rgb c = catchlight(image, e);
  // The weakest channel is tested, so a catchlight that was tinted fails as well as one that was
  // darkened.
  EXPECT_GT(std::min({c.r, c.g, c.b}), 0.85f) << what << ": the catchlight stays";
}

// Pixels farther than two pupil radii from every eye are bit for bit as before.
void expectUntouchedAway(const TestImage &before, const TestImage &after, const std::vector<Eye> &eyes) {
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      bool near = false;
      for (const Eye &e : eyes) {
        // A radius of 6 leaves 13 pixels around the centre in which changes are allowed.
        near = near || std::hypot(x - e.x, y - e.y) <= 2.0f * e.pupil + 1.0f;
      }
      if (!near) {
        // Exact comparison is right here, since equal stored pixels decode to equal values.
        const Rgb a = before.pixel(x, y), b = after.pixel(x, y);
        ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "at " << x << "," << y;
      }
    }
  }
}

// Each test gets its own freshly read portrait and eye positions, so painting in one test cannot
// reach another.
class RedEyeLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the bodies can call the
    // entries and index both eyes without checking again.
    ASSERT_TRUE(lib().ok()) << "redeye.so with its three entries";
    ASSERT_TRUE(portraitEyes(&m_portrait, &m_eyes));
  }
  TestImage m_portrait;
  std::vector<Eye> m_eyes;
};

} // namespace

TEST_F(RedEyeLibrary, RedPupilsComeBackDarkWithTheirCatchlightOnPreviewAndFullSize) {
  TestImage preview = m_portrait;
  for (const Eye &e : m_eyes) {
    paintRedPupil(preview, e);
  }
  TestImage full = converted(preview, preview.format, 2);
  std::vector<Eye> fullEyes;
  for (const Eye &e : m_eyes) {
    // Preview column 100 becomes columns 200 and 201, whose middle is 200.5; hence the half pixel.
    fullEyes.push_back(Eye{2 * e.x + 0.5f, 2 * e.y + 0.5f, 2 * e.pupil});
  }
  // As the analysis calls it: the preview's record, the full-size record in the parameters.
  RedEyeImageRecord previewRecord = record(preview), fullRecord = record(full);
  RedEyeDetectParams params;
  params.analysed = &fullRecord;
  RedEyeRegionList lists[2] = {};
  // Two searches with the same input fill two lists. One is then applied to the full-size picture
  // and the other to the preview, so regions found this way must serve both sizes.
  ASSERT_EQ(lib().detect(&previewRecord, &params, 0, 0, 0, 0x7000000, &lists[0]), 0);
  ASSERT_EQ(lib().detect(&previewRecord, &params, 0, 0, 0, 0x7000000, &lists[1]), 0);
  EXPECT_EQ(lists[0].count, 2);
  EXPECT_EQ(lists[1].count, 2);

  // Copied before the corrections, which write into the pictures the records point to.
  const TestImage previewBefore = preview, fullBefore = full;
  EXPECT_EQ(lib().correct(&fullRecord, &lists[0], nullptr, nullptr, 0), 0);
  EXPECT_EQ(lib().correct(&previewRecord, &lists[1], nullptr, nullptr, 0), 0);
  for (std::size_t i = 0; i < m_eyes.size(); ++i) {
    expectCorrected(preview, m_eyes[i], "preview");
    expectCorrected(full, fullEyes[i], "full size");
  }
  expectUntouchedAway(previewBefore, preview, m_eyes);
  expectUntouchedAway(fullBefore, full, fullEyes);
  lib().empty(&lists[0]);
  lib().empty(&lists[1]);
  // Emptying must also reset the list, not just release its regions.
  EXPECT_EQ(lists[0].count, 0);
  EXPECT_EQ(lists[0].regions, nullptr);
}

TEST_F(RedEyeLibrary, EveryPixelFormatIsFoundAndCorrectedLeavingAlpha) {
  // Format 4 is left out because libraryCode has no code for it.
  for (int format : {0, 1, 2, 3, 5, 6, 7}) {
    TestImage painted = m_portrait;
    for (const Eye &e : m_eyes) {
      paintRedPupil(painted, e);
    }
    TestImage image = converted(painted, format);
    const TestImage before = image;
    RedEyeImageRecord r = record(image);
    RedEyeRegionList list = {};
    ASSERT_EQ(lib().detect(&r, nullptr, 0, 0, 0, 0x7000000, &list), 0) << "format " << format;
    EXPECT_EQ(list.count, 2) << "format " << format;
    EXPECT_EQ(lib().correct(&r, &list, nullptr, nullptr, 0), 0);
    for (const Eye &e : m_eyes) {
      expectCorrected(image, e, "format");
    }
    if (hasAlpha(format)) {
      for (int y = 0; y < image.height; y += 3) {
        for (int x = 0; x < image.width; x += 3) {
          ASSERT_EQ(image.alpha(x, y), before.alpha(x, y));
        }
      }
    }
    lib().empty(&list);
  }
}

TEST_F(RedEyeLibrary, PhotosWithoutRedEyesAndRedThingsThatAreNotEyesAreUntouched) {
  struct Case {
    const char *name;
    std::function<TestImage()> make;
  };
  const TestImage portrait = m_portrait;
  const std::vector<Eye> eyes = m_eyes;
  const Case cases[] = {
      {"portrait without red eyes", [&] { return portrait; }},
      {"red discs on the cheek and the shoulder",
       [&] {
         TestImage t = portrait;
         // For a pupil radius of 3 this is 21 pixels below the eye's centre, so the disc has the
         // size and colour of a red pupil but lies outside the eye.
         const float cheekY = eyes[0].y + 3.0f * eyes[0].pupil + 12.0f;
         paintRedPupil(t, Eye{eyes[0].x, cheekY, eyes[0].pupil});
         paintRedPupil(t, Eye{0.8f * t.width, 0.85f * t.height, 6.0f});
         return t;
       }},
      {"a red ball, no face",
       [] {
         TestImage t = makeScene(400, 300, 0, 0.0f);
         paintRedPupil(t, Eye{200, 150, 8});
         return t;
       }},
      {"two red berries on leaves, no face",
       [] {
         // The same size, positions and radii as the "middle" pair in
         // APairOfRedPupilsIsFoundWithoutAFace, which must be found. What surrounds the discs has
         // to make the difference.
         TestImage t = makeImage(380, 260, 0, [](int, int) { return Rgb{0.47f, 0.55f, 0.35f}; });
         paintRedPupil(t, Eye{150, 120, 6});
         paintRedPupil(t, Eye{230, 122, 6});
         return t;
       }},
      {"a large red area, no face",
       [] {
         return makeImage(300, 200, 0, [](int x, int y) {
           return (x > 80 && x < 220 && y > 50 && y < 150) ? Rgb{0.8f, 0.1f, 0.1f} : Rgb{0.5f, 0.55f, 0.6f};
         });
       }},
  };
  for (const Case &c : cases) {
    TestImage image = c.make();
    const TestImage before = image;
    RedEyeImageRecord r = record(image);
    RedEyeRegionList list = {};
    // Finding nothing is a success with an empty list, not an error.
    ASSERT_EQ(lib().detect(&r, nullptr, 0, 0, 0, 0x7000000, &list), 0) << c.name;
    EXPECT_EQ(list.count, 0) << c.name;
    EXPECT_EQ(lib().correct(&r, &list, nullptr, nullptr, 0), 0) << c.name;
    // Compares the whole buffer, alpha and any row padding included, which is stricter than
    // comparing colours.
    EXPECT_EQ(image.bytes, before.bytes) << c.name;
    lib().empty(&list);
  }
}

// The search works through the picture in bands of rows; pupils cut by a band's edge are found whole.
TEST(RedEyeSearch, APairOfRedPupilsIsFoundWithoutAFace) {
  ASSERT_TRUE(lib().ok());
  // A pupil of radius 6 centred on row 63 covers rows 57 to 69, so row 64 cuts it. In the second
  // and third cases both pupils are cut, and their centres lie on opposite sides of the edge.
  struct Case {
    const char *name;
    std::vector<Eye> eyes;
  } cases[] = {{"middle", {{150, 120, 6}, {230, 122, 6}}},
               {"across row 64", {{150, 63, 6}, {230, 65, 6}}},
               {"across row 128, one below the other's band", {{150, 126, 6}, {230, 131, 6}}}};
  for (const Case &c : cases) {
    const std::vector<Eye> &eyes = c.eyes;
    TestImage image = makeImage(380, 260, 0, [&](int x, int y) {
      for (const Eye &e : eyes) {
        const float dx = (x - e.x) / 22.0f, dy = (y - e.y) / 11.0f;
        const float d = std::hypot(x - e.x, y - e.y);
        // The iris is tested first because it lies over the white. Its radius of 12 exceeds the
        // white's half height of 11, so it reaches the skin above and below, as under eyelids.
        if (d <= 12.0f) {
          return Rgb{0.35f, 0.25f, 0.15f}; // iris
        }
        if (dx * dx + dy * dy <= 1.0f) {
          return Rgb{0.92f, 0.9f, 0.88f}; // white of the eye
        }
      }
      return Rgb{0.86f, 0.68f, 0.58f}; // skin
    });
    for (const Eye &e : eyes) {
      paintRedPupil(image, e);
    }
    const TestImage before = image;
    RedEyeImageRecord r = record(image);
    RedEyeRegionList list = {};
    ASSERT_EQ(lib().detect(&r, nullptr, 0, 0, 0, 0x7000000, &list), 0) << c.name;
    EXPECT_EQ(list.count, 2) << c.name;
    lib().correct(&r, &list, nullptr, nullptr, 0);
    for (const Eye &e : eyes) {
      expectCorrected(image, e, c.name);
    }
    expectUntouchedAway(before, image, eyes);
    lib().empty(&list);
  }
}

TEST(RedEyeSearch, BadInputIsAnAnswerNotACrash) {
  ASSERT_TRUE(lib().ok());
  TestImage image = makeScene(64, 48, 0, 0.0f);
  RedEyeImageRecord r = record(image);
  RedEyeRegionList list = {};
  EXPECT_NE(lib().detect(&r, nullptr, 0, 0, 0, 0x7000000, nullptr), 0);
  // Each bad record is a copy with one field spoiled, so a refusal can be put down to that field.
  RedEyeImageRecord odd = r;
  odd.format = 99;
  EXPECT_NE(lib().detect(&odd, nullptr, 0, 0, 0, 0x7000000, &list), 0);
  // A refused search must leave the list empty.
  EXPECT_EQ(list.count, 0);
  RedEyeImageRecord shortStride = r;
  shortStride.stride = 10;
  EXPECT_NE(lib().detect(&shortStride, nullptr, 0, 0, 0, 0x7000000, &list), 0);
  // The list is empty here too, so the bad format must be refused before the empty list counts as
  // nothing to do.
  EXPECT_NE(lib().correct(&odd, &list, nullptr, nullptr, 0), 0);
  EXPECT_EQ(lib().correct(&r, &list, nullptr, nullptr, 0), 0) << "an empty list is nothing to do";
  lib().empty(&list);
  lib().empty(nullptr);
  // Tiny and flat pictures.
  for (auto size : {std::pair<int, int>{1, 1}, {1, 500}, {9, 9}}) {
    // Solid red throughout, so colour alone would match everywhere; pictures this small must still
    // give a normal, empty answer.
    TestImage t = makeImage(size.first, size.second, 1, [](int, int) { return Rgb{0.9f, 0.1f, 0.1f}; });
    RedEyeImageRecord tr = record(t);
    EXPECT_EQ(lib().detect(&tr, nullptr, 0, 0, 0, 0x7000000, &list), 0);
    EXPECT_EQ(list.count, 0);
    lib().empty(&list);
  }
}

TEST_F(RedEyeLibrary, OneRedPupilInADetectedEyeIsEnough) {
  // The careful search without faces wants pairs; inside a detected eye a single pupil counts.
  TestImage image = m_portrait;
  // The second eye is the right one, as portraitEyes adds the left eye first.
  paintRedPupil(image, m_eyes[1]);
  RedEyeImageRecord r = record(image);
  RedEyeRegionList list = {};
  ASSERT_EQ(lib().detect(&r, nullptr, 0, 0, 0, 0x7000000, &list), 0);
  EXPECT_EQ(list.count, 1);
  lib().correct(&r, &list, nullptr, nullptr, 0);
  expectCorrected(image, m_eyes[1], "one eye");
  lib().empty(&list);
}

TEST_F(RedEyeLibrary, ASearchOfTheSameBufferSeesItsPixelsChange) {
  // The same memory searched again after its pixels changed, as when a photo is corrected twice.
  TestImage image = m_portrait;
  RedEyeImageRecord imageRecord = record(image);
  RedEyeDetectParams params;
  // The searched record and the analysed one are the same here, so both follow the buffer as it
  // changes.
  params.analysed = &imageRecord;
  // Starts from an empty list and releases it each time, so the counts of successive searches do
  // not add up.
  const auto found = [&] {
    RedEyeRegionList list = {};
    EXPECT_EQ(lib().detect(&imageRecord, &params, 0, 0, 0, 0x7000000, &list), 0);
    const int count = list.count;
    lib().empty(&list);
    return count;
  };
  EXPECT_EQ(found(), 0);
  for (const Eye &e : m_eyes) {
    paintRedPupil(image, e);
  }
  // An answer remembered by buffer address or size alone would still be 0 here. The repeat below
  // must agree, as the pixels have not changed between the two.
  EXPECT_EQ(found(), 2);
  EXPECT_EQ(found(), 2);
  // The record still holds the old pointer, so this relies on the copy refilling the same memory;
  // the sizes are equal.
  image.bytes = m_portrait.bytes;
  EXPECT_EQ(found(), 0);
}
