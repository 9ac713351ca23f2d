/*
 * Tests the correction stage of the skin pass: the size of the skin mask, the region around a
 * face, the split of an image into strips of rows, and the jobs that correct those rows in place.
 * The job tests build flat images and constant tables, so the result can be foreseen for each
 * pixel. The last test joins the parts by running one job per strip on a worker pool and comparing
 * the planes with those of a single job over the whole image.
 */
#include "faceengine/skinpass/skinpassjobs.h"

#include <gtest/gtest.h>

#include "faceengine/kit/beautyworkerpool.h"

#include <cstring>
#include <vector>

namespace {

// Calls the splitter twice, first without a buffer to learn the number of strips and then to fill
// them in. The result holds a start row and an end row per strip, the end not included.
std::vector<std::int32_t> strips(std::uint32_t w, std::uint32_t h, std::uint32_t mw,
                                 BeautyPixelFormat format) {
  const std::int32_t n = Beauty_SkinPassStrips(w, h, mw, format, nullptr, 0);
  std::vector<std::int32_t> rows(2 * std::size_t(n));
  EXPECT_EQ(Beauty_SkinPassStrips(w, h, mw, format, rows.data(), n), n);
  return rows;
}

// The scale rises with the width, from 1 at 640 to 8 at 4480, and the mask is the image divided by
// it. Divisions round down, then up to even where chroma is halved: 300 / 8 gives 37 for 4:4:4 but
// 38 for 4:2:0, and 1002 / 2 gives 502 for 4:2:2, whose height need not be even.
TEST(SkinPassGeometry, MaskScales) {
  struct Case {
    std::uint32_t w, h;
    BeautyPixelFormat format;
    std::uint32_t scale, mw, mh;
  } cases[] = {
      {1920, 1080, BeautyFormat_Planar420, 2, 960, 540}, {640, 480, BeautyFormat_Planar420, 1, 640, 480},
      {3200, 100, BeautyFormat_Planar444, 4, 800, 25},   {3840, 100, BeautyFormat_Planar444, 4, 960, 25},
      {4480, 300, BeautyFormat_Planar420, 8, 560, 38},   {7680, 300, BeautyFormat_Planar444, 8, 960, 37},
      {1001, 601, BeautyFormat_Planar420, 2, 500, 300},  {1002, 601, BeautyFormat_Planar422, 2, 502, 300},
  };
  for (const Case &c : cases) {
    std::uint32_t s = 0, mw = 0, mh = 0;
    Beauty_SkinMaskGeometry(c.w, c.h, c.format, &s, &mw, &mh);
    EXPECT_EQ(s, c.scale) << c.w;
    EXPECT_EQ(mw, c.mw) << c.w;
    EXPECT_EQ(mh, c.mh) << c.w;
  }
}

TEST(SkinPassGeometry, FaceRegion) {
  std::int32_t blur = 0;
  // The region reaches past the face by the blur of 25, so it ends at 125, while on the left and
  // top it stops at the image's edge.
  BeautyRect r = Beauty_SkinMaskRegion({0, 0, 100, 100}, 1, 800, 600, BeautyFormat_Planar444, &blur);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 125);
  EXPECT_EQ(r.height, 125);
  EXPECT_EQ(blur, 25);
  r = Beauty_SkinMaskRegion({301, 201, 99, 61}, 2, 500, 300, BeautyFormat_Planar420, &blur);
  EXPECT_EQ(r.x % 2, 0);
  EXPECT_EQ(r.y % 2, 0);
  EXPECT_EQ(r.width % 2, 0);
  EXPECT_EQ(r.height % 2, 0);
  // The face itself runs to 880 by 680, beyond the 800 by 600 mask, so the region must be cut to
  // fit.
  r = Beauty_SkinMaskRegion({780, 580, 100, 100}, 1, 800, 600, BeautyFormat_Planar444, &blur);
  EXPECT_LE(r.x + r.width, 800);
  EXPECT_LE(r.y + r.height, 600);
}

TEST(SkinPassStrips, FullHd) {
  const std::vector<std::int32_t> rows = strips(1920, 1080, 960, BeautyFormat_Planar420);
  // Two entries per strip make 11 strips: ten of 100 rows and a last one with the remaining 80.
  ASSERT_EQ(rows.size(), 22u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(rows[2 * i], 100 * i);
    EXPECT_EQ(rows[2 * i + 1], 100 * (i + 1));
  }
  EXPECT_EQ(rows[20], 1000);
  EXPECT_EQ(rows[21], 1080);
}

TEST(SkinPassStrips, SixHundredRowsCoverTheImageWithEvenStartsFor420) {
  for (BeautyPixelFormat format :
       {BeautyFormat_Planar444, BeautyFormat_Planar420, BeautyFormat_SemiPlanar420}) {
    const std::vector<std::int32_t> rows = strips(640, 600, 640, format);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), 600);
    // Each strip ends where the next begins, so no row is skipped or corrected twice.
    for (std::size_t i = 0; i + 1 < rows.size() / 2; ++i)
      EXPECT_EQ(rows[2 * i + 1], rows[2 * i + 2]);
    for (std::size_t i = 0; i < rows.size() / 2; ++i) {
      // One 4:2:0 chroma row serves two luma rows. A strip starting on an odd row would share that
      // chroma row with the strip before it, and two workers would write it at once.
      if (Beauty_FormatFamily(format) == 3) {
        EXPECT_EQ(rows[2 * i] % 2, 0) << rows[2 * i];
      }
    }
    // With full-height chroma nothing is shared, so the second strip may start at the odd row 101.
    if (format == BeautyFormat_Planar444) {
      EXPECT_EQ(rows[2], 101);
    }
  }
}

TEST(SkinPassStrips, ShortImageIsOneStrip) {
  const std::vector<std::int32_t> rows = strips(200, 64, 200, BeautyFormat_Planar420);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 64);
}

// Runs one job over every row of an image with a tone LUT of `lut` everywhere and neutral gains.
void runJob(BeautyImage *image, std::uint8_t lut, std::uint8_t tone, std::uint8_t maskValue,
            std::uint32_t maskScale = 1) {
  // With diff at zero and base at 256 times the wanted value, the tone table is the same at each
  // of its 256 entries. The gains are all 1024, so one array can serve as all three gain tables.
  std::vector<std::int32_t> diff(256, 0), base(256, 256 * lut), gains(768, 1024);
  BeautyImage mask = {};
  // The mask size rounds up so that the last pixels are covered too: 13 by 9 at scale 4 needs 4 by
  // 3.
  ASSERT_EQ(Beauty_ImageAllocGray(FaceAllocator_Builtin(), &mask, (image->width + maskScale - 1) / maskScale,
                                  (image->height + maskScale - 1) / maskScale),
            0);
  std::memset(mask.planes[0].data, maskValue, std::size_t(mask.width) * mask.height);
  // Working space for the job, as wide as the image and not as the mask.
  std::vector<std::uint8_t> maskRow(image->width);
  SkinPassJob job = {96,
                     0,
                     std::int32_t(image->height),
                     image,
                     diff.data(),
                     base.data(),
                     &mask,
                     gains.data(),
                     gains.data(),
                     gains.data(),
                     maskRow.data(),
                     tone,
                     0};
  // Planar 4:2:2 is of family 2 as well, so the plane count is needed to tell the packed formats
  // apart.
  const bool packed = Beauty_FormatFamily(image->format) == 2 && Beauty_FormatPlaneCount(image->format) == 1;
  (packed ? Beauty_SkinPassJobPacked : Beauty_SkinPassJobPlanar)(&job);
  EXPECT_EQ(job.result, 0);
  Beauty_ImageFree(FaceAllocator_Builtin(), &mask);
}

const BeautyPixelFormat kJobFormats[] = {BeautyFormat_Planar444,     BeautyFormat_Planar422,
                                         BeautyFormat_SemiPlanar420, BeautyFormat_Planar420,
                                         BeautyFormat_YCbYCr,        BeautyFormat_CbYCrY};

// Every luma sample of the image, wherever its format keeps it.
std::vector<std::uint8_t> lumaOf(const BeautyImage &image) {
  // Samples come out row by row without padding, so in an image 13 wide index 14 is the second
  // pixel of the second row.
  std::vector<std::uint8_t> out;
  const bool packed = Beauty_FormatFamily(image.format) == 2 && Beauty_FormatPlaneCount(image.format) == 1;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t *row = image.planes[0].data + std::int64_t(image.planes[0].stride) * y;
      out.push_back(packed ? row[2 * x + (image.format == BeautyFormat_YCbYCr ? 0 : 1)] : row[x]);
    }
  return out;
}

BeautyImage greyImage(std::uint32_t w, std::uint32_t h, BeautyPixelFormat format, std::uint8_t luma) {
  BeautyImage image = {};
  EXPECT_EQ(Beauty_ImageAlloc(FaceAllocator_Builtin(), &image, w, h, format), 0);
  for (int p = 0; p < Beauty_FormatPlaneCount(format); ++p) {
    std::uint32_t rowBytes = 0, rows = 0;
    Beauty_PlaneLayout(format, w, h, p, &rowBytes, &rows);
    // Goes row by row because the stride may be larger than the row's bytes. Planes after the
    // first are set to 128.
    for (std::uint32_t r = 0; r < rows; ++r)
      std::memset(image.planes[p].data + std::int64_t(image.planes[p].stride) * r, p == 0 ? luma : 128,
                  rowBytes);
  }
  if (Beauty_FormatPlaneCount(format) == 1)
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        image.planes[0].data[std::int64_t(image.planes[0].stride) * y + 2 * x +
                             (format == BeautyFormat_YCbYCr ? 0 : 1)] = luma;
  return image;
}

TEST(SkinPassJobs, NeutralTablesKeepEveryPixelInEveryFormat) {
  for (BeautyPixelFormat format : kJobFormats) {
    // Odd sizes take the neutral case through the last column and row as well. A difference of 1
    // is allowed for rounding.
    BeautyImage image = greyImage(7, 5, format, 77);
    runJob(&image, 0, 0, 0);
    for (std::uint8_t v : lumaOf(image))
      ASSERT_NEAR(v, 77, 1) << std::hex << format;
    Beauty_ImageFree(FaceAllocator_Builtin(), &image);
  }
}

TEST(SkinPassJobs, OddSizesAreCorrectedToTheLastPixel) {
  // Full tone towards white: every pixel, the last column and row included, must become white.
  for (BeautyPixelFormat format : kJobFormats) {
    // At scale 4 the last mask column and row each cover a single pixel, since 13 is 3 * 4 + 1 and
    // 9 is 2 * 4 + 1, which tests the end of the mask's enlargement.
    for (std::uint32_t scale : {1u, 4u}) {
      BeautyImage image = greyImage(13, 9, format, 77);
      runJob(&image, 255, 255, 0, scale);
      const std::vector<std::uint8_t> luma = lumaOf(image);
      for (std::size_t i = 0; i < luma.size(); ++i)
        ASSERT_GE(luma[i], 250) << std::hex << format << std::dec << " pixel " << i << " scale " << scale;
      Beauty_ImageFree(FaceAllocator_Builtin(), &image);
    }
  }
}

TEST(SkinPassJobs, RefusesFormatsItDoesNotServe) {
  BeautyImage image = greyImage(8, 8, BeautyFormat_YCbYCr, 77);
  // Only the image is set and the table pointers stay null, so the job has to refuse the format
  // before it uses them.
  SkinPassJob job = {};
  job.image = &image;
  Beauty_SkinPassJobPlanar(&job);
  EXPECT_EQ(job.result, -7);
  // Only the label changes and the planes stay as allocated, so the real format is put back before
  // the image is freed.
  image.format = BeautyFormat_Planar420;
  Beauty_SkinPassJobPacked(&job);
  EXPECT_EQ(job.result, -7);
  image.format = BeautyFormat_YCbYCr;
  Beauty_ImageFree(FaceAllocator_Builtin(), &image);
}

TEST(SkinPassJobs, StripsOnThePoolMatchOneJobOverTheWholeImage) {
  // 600 rows with a mask of the image's size: strips of about 101 rows, which must not share a chroma
  // row (the thread sanitizer sees it if they do) and together give what one job gives.
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_SemiPlanar420}) {
    BeautyImage striped = greyImage(64, 600, format, 90);
    // These tables, the zero mask and the tone of 160 match what runJob is given below; change
    // both together or the comparison loses its meaning.
    std::vector<std::int32_t> diff(256, 0), base(256, 256 * 200), gains(768, 1024);
    BeautyImage mask = {};
    ASSERT_EQ(Beauty_ImageAllocGray(FaceAllocator_Builtin(), &mask, 64, 600), 0);
    std::memset(mask.planes[0].data, 0, 64 * 600);
    const std::vector<std::int32_t> rows = strips(64, 600, 64, format);
    // Jobs run at the same time, so each needs a mask row of its own. The outer vector is sized up
    // front, which keeps the pointers handed to the jobs valid.
    std::vector<std::vector<std::uint8_t>> maskRows(rows.size() / 2, std::vector<std::uint8_t>(64));
    BeautyWorkerPool *pool = nullptr;
    ASSERT_EQ(Beauty_WorkerPoolCreate(FaceAllocator_Builtin(), &pool), 0);
    for (std::size_t i = 0; i < rows.size() / 2; ++i) {
      // The job is a local that ends with each turn of the loop, before the pool starts, so the
      // test relies on the post call taking over its bytes, for which it passes the size.
      SkinPassJob job = {96,    rows[2 * i],  rows[2 * i + 1], &striped,     diff.data(),        base.data(),
                         &mask, gains.data(), gains.data(),    gains.data(), maskRows[i].data(), 160,
                         0};
      ASSERT_EQ(Beauty_WorkerPoolPost(pool, Beauty_SkinPassJobPlanar, &job, sizeof job), 0);
    }
    Beauty_WorkerPoolStart(pool);
    // The planes may be read only after this wait, and the tables, mask and mask rows must outlive
    // it because the jobs point to them.
    Beauty_WorkerPoolWait(pool);
    Beauty_WorkerPoolStop(pool);
    Beauty_WorkerPoolDestroy(pool);
    BeautyImage once = greyImage(64, 600, format, 90);
    runJob(&once, 200, 160, 0);
    // Chroma planes are compared too, since a chroma row at a strip border is where a wrong split
    // would show.
    for (int p = 0; p < Beauty_FormatPlaneCount(format); ++p) {
      std::uint32_t rowBytes = 0, planeRows = 0;
      Beauty_PlaneLayout(format, 64, 600, p, &rowBytes, &planeRows);
      EXPECT_EQ(std::memcmp(once.planes[p].data, striped.planes[p].data, std::size_t(rowBytes) * planeRows),
                0)
          << std::hex << format << " plane " << p;
    }
    for (BeautyImage *image : {&striped, &once, &mask})
      Beauty_ImageFree(FaceAllocator_Builtin(), image);
  }
}

} // namespace
