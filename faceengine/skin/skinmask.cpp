/*
 * Builds the gray skin mask, either by colour alone or refined by a colour model per face. Both
 * ways first measure how far the working image's chroma lies from grey and set the chroma level
 * from it before testing pixels. With faces, the colour result is reduced to its large regions in
 * a scratch image T and the mask is cleared; the faces then write into it in turn, by level,
 * model, matching pixels and enclosed holes. T limits the hole filling and finally supplies the
 * weak value 1. The mask stays in library->skin for the caller to free.
 */
#include "faceengine/skin/skinmask.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/connectedregions.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/maskmorphology.h"
#include "faceengine/skin/facecolourmodel.h"

namespace {

// Formats that Beauty_MeasureChromaLevel accepts. The set is wider than that of hasModelRule:
// Packed3 and YCbYCrAlt get a colour mask but no face model.
bool hasMaskRule(BeautyPixelFormat f) {
  switch (f) {
  case BeautyFormat_Packed3:
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt:
    return true;
  default:
    return false;
  }
}

// Formats for which a face model is built. Beauty_SkinMaskFromFaces returns FaceStatus_Unsupported
// for the others as soon as it meets a face with a usable box.
bool hasModelRule(BeautyPixelFormat f) {
  return f == BeautyFormat_Planar444 || f == BeautyFormat_YCbYCr || f == BeautyFormat_CbYCrY ||
         f == BeautyFormat_Planar422 || f == BeautyFormat_SemiPlanar420 || f == BeautyFormat_Planar420;
}

// Level = 0.53 * measure + 3.45, cut to an integer and capped at 25. A measure of 15 gives 1140 /
// 100 = 11; from 41 upwards the cap holds.
std::int32_t levelOf(std::int32_t measure) {
  return std::min((measure * 53 + 345) / 100, 25);
}

// A zero width marks an absent box, which contains nothing. The right and bottom edges are
// exclusive.
bool inBox(const BeautyRect &b, std::int32_t x, std::int32_t y) {
  return b.width != 0 && x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

// Erodes the colour mask by 3 x 3 and keeps its regions above the small-region threshold. 0 with T
// filled, or the status of the step that failed.
FaceEngineStatus buildLargeRegions(BeautyLibrary *library, BeautyImage *t) {
  FaceAllocator *allocator = library->allocator;
  const BeautyImage &mask = library->skin.skinMask;
  const std::int32_t w = std::int32_t(mask.width), h = std::int32_t(mask.height);
  // Spreading 0 over 254 shrinks the skin by one pixel, which cuts thin bridges between areas
  // before they are labelled. The result goes to T, so the mask itself is unchanged.
  FaceEngineStatus status =
      Beauty_DilateValue3x3(allocator, mask.planes[0].data, w, h, t->planes[0].data, 0, 254);
  if (status != FaceStatus_Ok)
    return status;
  BeautyRegionList list;
  Beauty_RegionListInit(&list);
  status = Beauty_FindConnectedRegions(allocator, t, &list, nullptr, 254);
  if (status == FaceStatus_Ok)
    status = Beauty_MarkSmallRegions(&list, library->bound.smallAreaUnits);
  if (status == FaceStatus_Ok) {
    // T still holds the small regions at this point, so it is cleared and redrawn from the pixel
    // lists of the live ones.
    std::memset(t->planes[0].data, 0, std::size_t(w) * std::size_t(h));
    for (BeautyRegionLinks *l = list.next; l != &list; l = l->next) {
      const BeautyRegion *r = Beauty_RegionFromLinks(l);
      if (!r->live)
        continue;
      for (std::uint32_t i = 0; i < r->pixelCount; ++i)
        t->planes[0].data[std::size_t(r->pixels[i].y) * std::size_t(w) + std::size_t(r->pixels[i].x)] = 254;
    }
  }
  // Runs after a failure too, so that regions already in the list are not leaked.
  Beauty_RegionListRelease(allocator, &list);
  return status;
}

// The statistics rectangle of a face: the central three fifths, moved away from the hair by the roll.
BeautyRect statisticsRect(const BeautyRect &b, std::int32_t roll, std::int32_t extentClass) {
  // A 100 x 100 box at (0, 0) gives 60 x 60 at (20, 20). With roll 0 the height then becomes 80
  // and reaches the bottom edge of the box; extent class 2 keeps the central part for any roll.
  BeautyRect r{b.x + b.width / 5, b.y + b.height / 5, b.width - 2 * b.width / 5, b.height - 2 * b.height / 5};
  if (extentClass != 2) {
    if (roll == 0)
      r.height = 4 * b.height / 5;
    else if (roll == 180)
      r.y = b.y, r.height = 4 * b.height / 5;
    else if (roll == -90)
      r.width = 4 * b.width / 5;
    else if (roll == 90)
      r.x = b.x, r.width = 4 * b.width / 5;
  }
  // Even origin and size keep the rectangle on whole chroma pairs.
  r.x &= ~1;
  r.y &= ~1;
  r.width &= ~1;
  r.height &= ~1;
  return r;
}

// Raises to 254 the pixels whose colour the model contains. It lowers none, so the results of
// several faces add up in the one mask.
void extendByModel(BeautyLibrary *library, const BeautyFaceColourModel &model, std::int32_t level) {
  const BeautyImage &image = library->skin.workingImage;
  std::uint8_t *mask = library->skin.skinMask.planes[0].data;
  const bool type3 = library->config.smoothType == 3;
  // Exclusive bounds of a near-grey square that the model may not claim. Level 11 gives 118 and
  // 138 for type 3, which leaves out chroma 119 to 137, the square that Beauty_SkinChromaValue
  // also rejects; the other types get 117 and 139.
  const std::int32_t lo = type3 ? 128 + (-10 * level) / 11 : 128 - level;
  const std::int32_t hi = type3 ? 128 + (10 * level) / 11 : 128 + level;
  BeautySkinSample s{}, s1{};
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; x += 2) {
      Beauty_SampleWorkingPixel(&image, x, y, &s);
      if (s.cb > lo && s.cb < hi && s.cr > lo && s.cr < hi)
        continue;
      // With an odd width the last pair has one pixel, and sampling x + 1 would leave the image.
      const std::uint32_t count = std::min(2u, image.width - x);
      for (std::uint32_t k = 0; k < count; ++k) {
        if (k == 1)
          Beauty_SampleWorkingPixel(&image, x + 1, y, &s1);
        const std::int32_t luma = k == 0 ? s.y : s1.y;
        if (Beauty_FaceColourContains(&model, luma, s.cb, s.cr))
          mask[std::size_t(y) * image.width + x + k] = 254;
      }
    }
}

// Fills the holes of the mask that lie wholly inside the face box, outside the eyes and the mouth.
FaceEngineStatus fillHoles(BeautyLibrary *library, const BeautyFaceWork &copy, const BeautyImage &t) {
  BeautyImage &mask = library->skin.skinMask;
  const std::int32_t mw = std::int32_t(mask.width), mh = std::int32_t(mask.height);
  const BeautyRect &b = copy.smallRect;
  // Inclusive corners in mask coordinates, hence the - 1.
  BeautyCorners box{b.x, b.y, b.x + b.width - 1, b.y + b.height - 1};
  // The search box grows by a quarter of its side at one edge and by half at the opposite one, as
  // the roll directs. A height of 40 with roll 0 adds 10 rows above and 20 below; any other roll
  // leaves the box as it is.
  switch (copy.face.roll) {
  case 0:
    box.y0 -= b.height >> 2, box.y1 += b.height >> 1;
    break;
  case 180:
    box.y0 -= b.height >> 1, box.y1 += b.height >> 2;
    break;
  case -90:
    box.x0 -= b.width >> 2, box.x1 += b.width >> 1;
    break;
  case 90:
    box.x0 -= b.width >> 1, box.x1 += b.width >> 2;
    break;
  default:
    break;
  }
  box.x0 = std::clamp(box.x0, 0, mw - 1);
  box.x1 = std::clamp(box.x1, 0, mw - 1);
  box.y0 = std::clamp(box.y0, 0, mh - 1);
  box.y1 = std::clamp(box.y1, 0, mh - 1);
  BeautyRegionList list;
  Beauty_RegionListInit(&list);
  FaceEngineStatus status = Beauty_FindConnectedRegions(library->allocator, &mask, &list, &box, 0);
  if (status == FaceStatus_OutOfMemory || status != FaceStatus_Ok) {
    Beauty_RegionListRelease(library->allocator, &list);
    // Finding no zero region means there is no hole to fill, which counts as success.
    return status == FaceStatus_NothingFound ? FaceStatus_Ok : status;
  }
  // Scale from mask to analysis coordinates with 10 fraction bits, because the eye and mouth boxes
  // are in the latter. An analysis width of 320 over a mask width of 160 gives 2048, so px 10
  // becomes 20.
  const std::uint32_t sx = library->bound.workWidth * 1024 / mask.width;
  const std::uint32_t sy = library->bound.workHeight * 1024 / mask.height;
  for (BeautyRegionLinks *l = list.next; l != &list; l = l->next) {
    const BeautyRegion *r = Beauty_RegionFromLinks(l);
    // A region that reaches the edge of the search box may go on outside it, so it does not count
    // as enclosed.
    if (r->minX <= box.x0 || r->minY <= box.y0 || r->maxX >= box.x1 || r->maxY >= box.y1)
      continue;
    for (std::int32_t py = r->minY; py <= r->maxY; ++py)
      for (std::int32_t px = r->minX; px <= r->maxX; ++px) {
        const std::int32_t ax = std::int32_t(Beauty_RoundShift(std::int64_t(px) * sx, 10));
        const std::int32_t ay = std::int32_t(Beauty_RoundShift(std::int64_t(py) * sy, 10));
        if (inBox(copy.face.thirdBox, ax, ay) || inBox(copy.face.eyeBox1, ax, ay) ||
            inBox(copy.face.eyeBox2, ax, ay))
          continue;
        std::uint8_t &m = mask.planes[0].data[std::size_t(py) * std::size_t(mw) + std::size_t(px)];
        // T holds 254 or 0, so a hole is filled just where the colour rule had found a large
        // region. The loop walks the region's bounding box, and max keeps skin already marked
        // there.
        m = std::max(m, t.planes[0].data[std::size_t(py) * std::size_t(mw) + std::size_t(px)]);
      }
  }
  Beauty_RegionListRelease(library->allocator, &list);
  return FaceStatus_Ok;
}

} // namespace

std::uint8_t Beauty_SkinChromaValue(const BeautyLibrary *library, std::int32_t y, std::int32_t cb,
                                    std::int32_t cr) {
  // Two lines in the Cb/Cr plane, scaled by 65536 and shifted by the library's offsets, bound skin
  // from below in Cr. With both offsets 0, Cb 110 and Cr 150 pass: 9830400 + 1172160 - 9752818 is
  // above 0, and 110 * 82831 = 9111410 is below 9830400.
  const std::int32_t b1 = library->skin.boundary1, b2 = library->skin.boundary2;
  if (b1 >= cr * 65536 + cb * 10656 - 9752818 || cb * 82831 + b2 >= cr * 65536)
    return 0;
  if ((cb >= 104 && cb <= 152 && cr > 168) || y < 40)
    return 0;
  // Near-grey chroma is refused even when it lies on the skin side of both lines.
  if (cb >= 119 && cb <= 137 && cr >= 119 && cr <= 137)
    return 0;
  return cb >= 90 ? 254 : 0;
}

// Without a record, measure is not touched and may be null. With one it must point to storage, and
// the library's level is left alone so that the caller can combine the two.
FaceEngineStatus Beauty_MeasureChromaLevel(BeautyLibrary *library, const BeautyFaceWork *record,
                                           std::int32_t *measure) {
  const BeautyImage &image = library->skin.workingImage;
  if (!image.format || !image.width || !image.height || !image.planes[0].data || !hasMaskRule(image.format))
    return FaceStatus_BadArgument;
  std::uint32_t x0 = 0, y0 = 0, x1 = image.width, y1 = image.height, step = 16;
  if (record) {
    const BeautyRect &b = record->smallRect;
    // An even start with step 2 lands on the first pixel of a chroma pair.
    const std::int32_t bx = std::max(b.x, 0) & ~1, by = std::max(b.y, 0) & ~1;
    x0 = std::uint32_t(bx);
    y0 = std::uint32_t(by);
    // A box that starts beyond the image gets x1 below x0, so nothing is sampled and m becomes -1.
    x1 = std::min<std::uint32_t>(image.width, x0 + std::uint32_t(std::max(b.width & ~1, 0)));
    y1 = std::min<std::uint32_t>(image.height, y0 + std::uint32_t(std::max(b.height & ~1, 0)));
    if (b.height < 2)
      y1 = y0;
    step = 2;
  }
  std::uint32_t sum = 0, count = 0;
  BeautySkinSample s{};
  for (std::uint32_t y = y0; y < y1; y += step)
    for (std::uint32_t x = x0; x < x1; x += step) {
      Beauty_SampleWorkingPixel(&image, x, y, &s);
      // Samples of Cb 118 and Cr 138 add 100 + 100 each; the root of the mean 200 is 14, which
      // levelOf turns into 10.
      sum += std::uint32_t((s.cb - 128) * (s.cb - 128) + (s.cr - 128) * (s.cr - 128));
      ++count;
    }
  const std::int32_t m = count ? std::int32_t(Beauty_IntSqrt(sum / count)) : -1;
  if (record) {
    *measure = m < 0 ? 15 : m;
    return FaceStatus_Ok;
  }
  Beauty_SetSkinChromaLevel(library, m < 0 ? 21 : levelOf(m));
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_SkinMaskFromColour(BeautyLibrary *library) {
  BeautySkinState &skin = library->skin;
  const BeautyImage &image = skin.workingImage;
  FaceEngineStatus status =
      Beauty_ImageAllocGray(library->allocator, &skin.skinMask, image.width, image.height);
  if (status != FaceStatus_Ok)
    return status;
  std::memset(skin.skinMask.planes[0].data, 0, std::size_t(image.width) * image.height);
  // Has to come before the loop, since it sets the level whose boundary offsets the colour rule
  // reads.
  status = Beauty_MeasureChromaLevel(library, nullptr, nullptr);
  if (status != FaceStatus_Ok)
    return status;
  std::uint8_t *mask = skin.skinMask.planes[0].data;
  // Packed3 is judged pixel by pixel. In the other formats the second pixel of a pair takes the
  // verdict of the first, luma test included.
  const std::uint32_t pair = image.format == BeautyFormat_Packed3 ? 1 : 2;
  BeautySkinSample s{};
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; x += pair) {
      Beauty_SampleWorkingPixel(&image, x, y, &s);
      const std::uint8_t v = Beauty_SkinChromaValue(library, s.y, s.cb, s.cr);
      mask[std::size_t(y) * image.width + x] = v;
      if (pair == 2 && x + 1 < image.width)
        mask[std::size_t(y) * image.width + x + 1] = v;
    }
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_SkinMaskFromFaces(BeautyLibrary *library) {
  BeautySkinState &skin = library->skin;
  FaceAllocator *allocator = library->allocator;
  FaceEngineStatus status = Beauty_SkinMaskFromColour(library);
  if (status == FaceStatus_OutOfMemory)
    return status;
  const std::uint32_t mw = skin.workingImage.width, mh = skin.workingImage.height;
  const std::size_t area = std::size_t(mw) * mh;
  BeautyImage t{};
  bool haveT = false;
  if (status == FaceStatus_Ok) {
    FaceEngineStatus tStatus = Beauty_ImageAllocGray(allocator, &t, mw, mh);
    if (tStatus == FaceStatus_OutOfMemory)
      return tStatus;
    if (tStatus == FaceStatus_Ok) {
      std::memset(t.planes[0].data, 0, area);
      tStatus = buildLargeRegions(library, &t);
      if (tStatus == FaceStatus_OutOfMemory) {
        Beauty_ImageFree(allocator, &t);
        return tStatus;
      }
      std::uint64_t s = 0, f = 0;
      for (std::size_t i = 0; i < area; ++i)
        s += t.planes[0].data[i] == 254;
      for (std::int32_t i = 0; i < library->workCount; ++i)
        f += std::uint64_t(std::max(library->work[i].smallRect.width, 0)) *
             std::uint64_t(std::max(library->work[i].smallRect.height, 0));
      // The limits grow with the image area. At 76800 pixels, class 0 needs the smaller of the two
      // counts below 500 and the larger below 5000. Class 2 needs large-region skin above about
      // 5.5 times the face area: f = 1000 gives 11001 / 2 = 5500. Otherwise extentClass keeps its
      // earlier value.
      const std::uint64_t a = area;
      if (std::min(f, s) < a * 500 / 76800 && std::max(f, s) < a * 5000 / 76800)
        skin.extentClass = 0;
      else if (s > (f * 5632 / 512 + 1) / 2)
        skin.extentClass = 2;
      // The colour result lives on in T, so the mask can start empty and take its strong skin from
      // the face models.
      std::memset(skin.skinMask.planes[0].data, 0, area);
      haveT = tStatus == FaceStatus_Ok;
      if (!haveT)
        Beauty_ImageFree(allocator, &t);
    }
  }
  // Saved before the loop, which sets a new level per face; each face is then capped by the
  // whole-image level and not by that of the face before it.
  const std::int32_t colourLevel = skin.chromaLevel;
  const std::int32_t analysisW = std::int32_t(library->bound.workWidth);
  const std::int32_t analysisH = std::int32_t(library->bound.workHeight);
  bool handled = false;
  FaceEngineStatus faceStatus = FaceStatus_Ok;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    // A copy, so that the mouth box computed and trimmed below does not reach library->work.
    BeautyFaceWork copy = library->work[i];
    if (std::int64_t(copy.face.rect.width) * copy.face.rect.height <= 0)
      continue;
    handled = true;
    BeautyRect &mouth = copy.face.thirdBox;
    Beauty_MouthBoxFromEyes(&analysisW, &analysisH, &copy.face.eyeBox1, &copy.face.eyeBox2, copy.face.roll,
                            &mouth);
    // Trims a sixteenth from each side: a width of 80 moves x by 5 and becomes 70. The origin has
    // to move first, as it uses the untrimmed size.
    if (mouth.width != 0) {
      mouth.x += mouth.width >> 4;
      mouth.width -= mouth.width >> 3;
      mouth.y += mouth.height >> 4;
      mouth.height -= mouth.height >> 3;
    }
    std::int32_t measure = 15;
    const std::int32_t faceLevel =
        Beauty_MeasureChromaLevel(library, &copy, &measure) == FaceStatus_Ok ? levelOf(measure) : 15;
    Beauty_SetSkinChromaLevel(library, std::min(faceLevel, colourLevel));
    if (!hasModelRule(skin.workingImage.format)) {
      if (haveT)
        Beauty_ImageFree(allocator, &t);
      return FaceStatus_Unsupported;
    }
    const BeautyRect statsRect = statisticsRect(copy.smallRect, copy.face.roll, skin.extentClass);
    BeautyFaceColourModel model{};
    faceStatus = Beauty_BuildFaceColourModel(library, &statsRect, &copy.smallRect, 0xFF, 0xFF, &model);
    if (faceStatus != FaceStatus_Ok) {
      if (haveT)
        Beauty_ImageFree(allocator, &t);
      return faceStatus;
    }
    // Comes before fillHoles, which looks for zeros enclosed by the skin marked here.
    extendByModel(library, model, skin.chromaLevel);
    if (haveT) {
      faceStatus = fillHoles(library, copy, t);
      // Other failures do not end the loop; the status of a later face replaces them.
      if (faceStatus == FaceStatus_OutOfMemory) {
        Beauty_ImageFree(allocator, &t);
        return faceStatus;
      }
    }
  }
  if (haveT) {
    // Large colour regions that no face model claimed become weak skin. In class 2, where skin far
    // exceeds the faces, they stay 0.
    if (skin.extentClass != 2) {
      std::uint8_t *mask = skin.skinMask.planes[0].data;
      for (std::size_t i = 0; i < area; ++i)
        if (mask[i] == 0 && t.planes[0].data[i] == 254)
          mask[i] = 1;
    }
    Beauty_ImageFree(allocator, &t);
  }
  // When no face had a usable box, the status of the colour mask is returned instead.
  return handled ? faceStatus : status;
}
