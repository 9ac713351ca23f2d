/*
 * Paints photos in the skin formats from a colour function and binds them to a library whose state
 * is filled in by hand, so a skin feature can run without the usual set-up. TestPhoto owns the
 * pixel bytes, SkinScene is one such colour function, and SkinRig points a library at a photo and
 * at its own face records. The photo must therefore outlive the rig, and what a feature writes
 * lands in the photo's bytes. The threaded comparison builds on all of this by giving each run its
 * own photo and rig.
 */
#include "tests/faceengine/skin/skinfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "faceengine/skin/skincolourmodel.h"

namespace {

struct Layout {
  std::uint32_t offset[3], stride[3];
};

} // namespace

// Works in three steps: place the planes and add up their sizes, allocate one buffer for them all,
// then paint pixel by pixel.
TestPhoto::TestPhoto(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height,
                     const std::function<Colour(std::int32_t, std::int32_t)> &paint) {
  image.format = format;
  image.width = width;
  image.height = height;
  // Rounding up gives an odd last column or row its own chroma sample: a width of 5 has 3 chroma
  // columns.
  const std::uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
  std::uint32_t size = 0;
  auto plane = [&](int i, std::uint32_t stride, std::uint32_t rows) {
    image.planes[i].stride = static_cast<std::int32_t>(stride);
    // The buffer does not exist until the total size is known, so data holds a byte offset for now
    // and becomes a real pointer after the allocation.
    image.planes[i].data = reinterpret_cast<std::uint8_t *>(static_cast<std::uintptr_t>(size));
    size += stride * rows;
  };
  switch (format) {
  case BeautyFormat_Planar444:
    plane(0, width, height), plane(1, width, height), plane(2, width, height);
    break;
  case BeautyFormat_Planar422:
    plane(0, width, height), plane(1, cw, height), plane(2, cw, height);
    break;
  case BeautyFormat_Planar420:
    plane(0, width, height), plane(1, cw, ch), plane(2, cw, ch);
    break;
  case BeautyFormat_SemiPlanar420:
    plane(0, width, height), plane(1, cw * 2, ch);
    break;
  default:
    // A packed row stores two pixels in four bytes, so a width of 5 still takes three whole
    // groups, or 12 bytes.
    plane(0, cw * 4, height);
    break;
  }
  bytes.assign(size, 0);
  // A stride of 0 marks a plane the format does not use; its pointer stays null.
  for (BeautyPlane &p : image.planes)
    if (p.stride)
      p.data = bytes.data() + reinterpret_cast<std::uintptr_t>(p.data);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const Colour c = paint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      // Every pixel of a subsampled block writes the same chroma, so the painting order does not
      // matter. In 4:2:0 pixel (5, 3) takes it from (4, 2); formats with full chroma height keep
      // the row and use (4, 3).
      const Colour top =
          paint(static_cast<std::int32_t>(x & ~1u),
                static_cast<std::int32_t>(
                    format == BeautyFormat_Planar420 || format == BeautyFormat_SemiPlanar420 ? y & ~1u : y));
      BeautyPlane *p = image.planes;
      switch (format) {
      case BeautyFormat_Planar444:
        p[0].data[y * width + x] = c.y, p[1].data[y * width + x] = c.cb, p[2].data[y * width + x] = c.cr;
        break;
      case BeautyFormat_Planar422:
        p[0].data[y * width + x] = c.y, p[1].data[y * cw + x / 2] = top.cb,
                              p[2].data[y * cw + x / 2] = top.cr;
        break;
      case BeautyFormat_Planar420:
        p[0].data[y * width + x] = c.y;
        p[1].data[(y / 2) * cw + x / 2] = top.cb, p[2].data[(y / 2) * cw + x / 2] = top.cr;
        break;
      case BeautyFormat_SemiPlanar420:
        p[0].data[y * width + x] = c.y;
        p[1].data[(y / 2) * cw * 2 + (x / 2) * 2] = top.cb,
                                               p[1].data[(y / 2) * cw * 2 + (x / 2) * 2 + 1] = top.cr;
        break;
      default: {
        // For x = 5 the group starts at byte 8 of the row. With luma first, the pixel's luma goes
        // to byte 10, Cb to 9 and Cr to 11.
        std::uint8_t *g = p[0].data + y * cw * 4 + (x / 2) * 4;
        const bool lumaFirst = format == BeautyFormat_YCbYCr;
        g[(lumaFirst ? 0 : 1) + (x & 1) * 2] = c.y;
        g[lumaFirst ? 1 : 0] = top.cb;
        g[lumaFirst ? 3 : 2] = top.cr;
        break;
      }
      }
    }
}

// Reads through the library's sampler, so the layouts are not worked out a second time here. The
// coordinates become unsigned and must not be negative.
Colour TestPhoto::at(std::int32_t x, std::int32_t y) const {
  std::int32_t s[3];
  Beauty_SkinSampleAt(&image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), s);
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2])};
}

Colour SkinScene::operator()(std::int32_t x, std::int32_t y) const {
  for (const Ellipse &e : skin) {
    const std::int64_t dx = x - e.cx, dy = y - e.cy;
    // The ellipse equation is multiplied out to avoid division, in 64 bits because of the
    // fourth-degree products. Points on the edge count as skin.
    if (dx * dx * e.ry * e.ry + dy * dy * e.rx * e.rx <=
        static_cast<std::int64_t>(e.rx) * e.rx * e.ry * e.ry) {
      // A fixed fine texture, so the colour has spread in every component.
      const std::uint32_t h =
          static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
      // The default amplitude of 2 gives a span of 5 and offsets from -2 to 2, while luma moves
      // from -8 to 8. An amplitude of 0 leaves the chroma flat. The sums are cut to a byte, so the
      // tone must keep that distance from 0 and 255.
      const int span = 2 * chromaNoise + 1;
      const int n = static_cast<int>(h % 17) - 8, m = static_cast<int>((h >> 8) % span) - chromaNoise,
                k = static_cast<int>((h >> 16) % span) - chromaNoise;
      return {static_cast<std::uint8_t>(tone.y + n), static_cast<std::uint8_t>(tone.cb + m),
              static_cast<std::uint8_t>(tone.cr + k)};
    }
  }
  return background;
}

SkinRig::SkinRig(BeautyImage *photo, const std::vector<BeautyRect> &faces) {
  FaceTestAllocator_Init(&allocator, 0);
  library.allocator = FaceTestAllocator_Base(&allocator);
  BeautyBoundState &b = library.bound;
  b.region.image = *photo;
  b.imageBound = 1;
  b.imageWidth = b.workWidth = photo->width;
  b.imageHeight = b.workHeight = photo->height;
  // A factor of 1024 stands for a scale of one, as the working and image sizes are equal here.
  b.workToImageX = b.workToImageY = 1024;
  b.imageToWorkX = b.imageToWorkY = 1024;
  const std::uint32_t longer = std::max(photo->width, photo->height);
  // A 500 x 333 photo becomes 320 x 212: 333 * 320 / 500 is 213, made even. Photos within the
  // limit keep their size, even an odd one.
  b.smallWidth = longer > 320 ? (photo->width * 320 / longer) & ~1u : photo->width;
  b.smallHeight = longer > 320 ? (photo->height * 320 / longer) & ~1u : photo->height;
  // At least one record exists even without faces, so work[0] can be used; workCount still reports
  // none.
  work.resize(std::max<std::size_t>(faces.size(), 1));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    BeautyFaceWork &r = work[i];
    const BeautyRect &f = faces[i];
    r.face.size = 104;
    r.face.id = static_cast<std::int32_t>(i + 1);
    r.face.rect = f;
    // A face of {30, 4, 60, 72} gets eye boxes of 12 x 9 at (42, 22) and (66, 22).
    r.face.eyeBox1 = {f.x + f.width / 5, f.y + f.height / 4, f.width / 5, f.height / 8};
    r.face.eyeBox2 = {f.x + 3 * f.width / 5, f.y + f.height / 4, f.width / 5, f.height / 8};
    r.active = 1;
    r.prepared = 1;
    r.smallRect = f;
  }
  // The library keeps a bare pointer into the vector, so work must not be resized after this.
  library.work = work.data();
  library.workCount = static_cast<std::int32_t>(faces.size());
}

// Divides by the area, so the rectangle must not be empty.
double meanLuma(const TestPhoto &photo, const BeautyRect &rect) {
  double sum = 0;
  for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y)
    for (std::int32_t x = rect.x; x < rect.x + rect.width; ++x)
      sum += photo.at(x, y).y;
  return sum / (static_cast<double>(rect.width) * rect.height);
}

void expectThreadedRunsMatchSequential(BeautyPixelFormat first, BeautyPixelFormat second, std::uint32_t width,
                                       std::uint32_t height,
                                       const std::function<Colour(std::int32_t x, std::int32_t y)> &paint,
                                       const BeautyRect &face, const std::function<void(BeautyLibrary &)> &configure,
                                       FaceEngineStatus (*feature)(BeautyLibrary *)) {
  TestPhoto a(first, width, height, paint), b(second, width, height, paint);
  // Features change the photo in place, so the sequential runs need copies of their own, painted
  // alike.
  TestPhoto sa(first, width, height, paint), sb(second, width, height, paint);
  SkinRig ra(&a.image, {face}), rb(&b.image, {face}), rsa(&sa.image, {face}), rsb(&sb.image, {face});
  for (SkinRig *r : {&ra, &rb, &rsa, &rsb})
    configure(r->library);
  // A failed assert returns from the function at once. Here no thread is running yet; leaving with
  // an unjoined std::thread would end the program.
  ASSERT_EQ(feature(&rsa.library), FaceStatus_Ok);
  ASSERT_EQ(feature(&rsb.library), FaceStatus_Ok);
  FaceEngineStatus one = -1, two = -1;
  std::thread t1([&] { one = feature(&ra.library); });
  std::thread t2([&] { two = feature(&rb.library); });
  t1.join();
  t2.join();
  EXPECT_EQ(one, FaceStatus_Ok);
  EXPECT_EQ(two, FaceStatus_Ok);
  EXPECT_EQ(a.bytes, sa.bytes);
  EXPECT_EQ(b.bytes, sb.bytes);
}
