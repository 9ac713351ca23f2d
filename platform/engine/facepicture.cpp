#include "platform/engine/facepicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/pixelformat.h"
#include "platform/base/rowbands.h"
#include "platform/engine/facechromawide.h"

namespace {

// Rows per band below which a thread of its own would cost more than it saves.
constexpr int kMinBandRows = 64;

std::uint8_t firstByteValue(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

std::uint8_t clampByte(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The layout of a platform picture's pixels: the first byte of the first pixel, the bytes of a pixel and
// where the high byte of each of red, green and blue lies in it.
struct PixelLayout {
  std::uint8_t *base;
  int sampleBytes;
  int pixelBytes;
  int redAt, greenAt, blueAt;
};

bool layoutOf(const ImageDescriptor &source, bool blueFirst, PixelLayout &layout) {
  if (source.isEmpty() || (source.depth != 0 && source.depth != 1))
    return false;
  layout.base = std::min({source.channels[0], source.channels[1], source.channels[2]});
  layout.sampleBytes = source.depth == 1 ? 2 : 1;
  const int samples = imageHasAlpha(source.depth, source.width, source.stride) ? 4 : 3;
  layout.pixelBytes = samples * layout.sampleBytes;
  if (static_cast<std::size_t>(source.stride) <
      static_cast<std::size_t>(source.width) * static_cast<std::size_t>(layout.pixelBytes))
    return false;
  // The high byte of a little-endian 16-bit sample.
  const int high = layout.sampleBytes - 1;
  layout.redAt = (blueFirst ? 2 : 0) * layout.sampleBytes + high;
  layout.blueAt = (blueFirst ? 0 : 2) * layout.sampleBytes + high;
  layout.greenAt = layout.sampleBytes + high;
  return true;
}

// A 16-bit sample keeps its full value where the high byte did not change.
void storeSample(std::uint8_t *high, int sampleBytes, std::uint8_t value) {
  if (sampleBytes == 1) {
    *high = value;
  } else if (*high != value) {
    *high = value;
    *(high - 1) = 0;
  }
}

// Adds a colour change given in 1/256 of an 8-bit step to a sample of either depth, held to its range.
void addToSample(std::uint8_t *high, int sampleBytes, int change) {
  if (sampleBytes == 1) {
    *high = clampByte(*high + ((change + 128) >> 8));
    return;
  }
  const int value = (*high << 8) | *(high - 1);
  const int changed = std::clamp(value + ((change * 257 + 128) >> 8), 0, 65535);
  *high = static_cast<std::uint8_t>(changed >> 8);
  *(high - 1) = static_cast<std::uint8_t>(changed & 0xFF);
}

// The fast paths for 8-bit pictures of 3 or 4 bytes a pixel: pixel size and channel places are fixed at
// compile time and each pixel is one 32-bit word, so that the compiler vectorises whole runs of pixels.
// They compute exactly what the general loops compute.

// The shift of the byte at `offset` of a word copied from memory.
constexpr int byteShift(int offset) {
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 8 * offset : 24 - 8 * offset;
}

template <bool BlueFirst> struct WordLayout {
  static constexpr int red = byteShift(BlueFirst ? 2 : 0);
  static constexpr int green = byteShift(1);
  static constexpr int blue = byteShift(BlueFirst ? 0 : 2);
  // The bytes of the colours; a fourth sample keeps the rest.
  static constexpr std::uint32_t colours = (0xFFu << red) | (0xFFu << green) | (0xFFu << blue);
};

// Pixels a run holds: even, so that a run starts on a chroma column. Every run is computed whole, so
// that the loops have a fixed count; a row's last, partial run goes through buffers of a whole run.
constexpr std::size_t kRunPixels = 64;

// Copies n pixels into words. A 3-byte pixel is read with its successor's first byte, which is never
// used, except the last pixel of the row, which may have nothing after it.
template <int PixelBytes>
void loadWords(const std::uint8_t *pixels, std::size_t n, bool endsRow, std::uint32_t *words) {
  if (PixelBytes == 4) {
    std::memcpy(words, pixels, n * 4);
    return;
  }
  const std::size_t whole = endsRow ? n - 1 : n;
  for (std::size_t i = 0; i < whole; ++i)
    std::memcpy(words + i, pixels + 3 * i, 4);
  if (endsRow) {
    const std::uint8_t *p = pixels + 3 * whole;
    words[whole] = (std::uint32_t{p[0]} << byteShift(0)) | (std::uint32_t{p[1]} << byteShift(1)) |
                   (std::uint32_t{p[2]} << byteShift(2));
  }
}

// Writes n words back as pixels, leaving a 3-byte pixel's successor alone.
template <int PixelBytes> void storeWords(const std::uint32_t *words, std::size_t n, std::uint8_t *pixels) {
  if (PixelBytes == 4) {
    std::memcpy(pixels, words, n * 4);
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(pixels + 3 * i, words + i, 3);
}

template <bool BlueFirst> int redOf(std::uint32_t word) {
  return static_cast<int>((word >> WordLayout<BlueFirst>::red) & 0xFF);
}
template <bool BlueFirst> int greenOf(std::uint32_t word) {
  return static_cast<int>((word >> WordLayout<BlueFirst>::green) & 0xFF);
}
template <bool BlueFirst> int blueOf(std::uint32_t word) {
  return static_cast<int>((word >> WordLayout<BlueFirst>::blue) & 0xFF);
}
template <bool BlueFirst> std::uint8_t lumaOf(std::uint32_t word) {
  const int r = redOf<BlueFirst>(word), g = greenOf<BlueFirst>(word), b = blueOf<BlueFirst>(word);
  return firstByteValue(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
template <bool BlueFirst> std::uint8_t blueChromaOf(std::uint32_t word) {
  const int r = redOf<BlueFirst>(word), g = greenOf<BlueFirst>(word), b = blueOf<BlueFirst>(word);
  return firstByteValue(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128);
}
template <bool BlueFirst> std::uint8_t redChromaOf(std::uint32_t word) {
  const int r = redOf<BlueFirst>(word), g = greenOf<BlueFirst>(word), b = blueOf<BlueFirst>(word);
  return firstByteValue(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// The luma of a run and, when `chroma`, the chroma of its even pixels, taken by pixel pairs so that the
// loop reads every word.
template <bool BlueFirst>
void yuvOfRun(const std::uint32_t *__restrict words, bool chroma, std::uint8_t *__restrict y,
              std::uint8_t *__restrict u, std::uint8_t *__restrict v) {
  if (!chroma) {
    for (std::size_t i = 0; i < kRunPixels; ++i)
      y[i] = lumaOf<BlueFirst>(words[i]);
    return;
  }
  for (std::size_t i = 0; i < kRunPixels / 2; ++i) {
    const std::uint32_t even = words[2 * i], odd = words[2 * i + 1];
    y[2 * i] = lumaOf<BlueFirst>(even);
    y[2 * i + 1] = lumaOf<BlueFirst>(odd);
    u[i] = blueChromaOf<BlueFirst>(even);
    v[i] = redChromaOf<BlueFirst>(even);
  }
}

template <int PixelBytes, bool BlueFirst>
void makeRowFast(const std::uint8_t *row, std::size_t w, bool chroma, std::uint8_t *y, std::uint8_t *u,
                 std::uint8_t *v) {
  std::uint32_t words[kRunPixels];
  std::size_t x = 0;
  for (; x + kRunPixels < w; x += kRunPixels) {
    loadWords<PixelBytes>(row + x * PixelBytes, kRunPixels, false, words);
    // Rows without chroma have no chroma row to point into.
    yuvOfRun<BlueFirst>(words, chroma, y + x, chroma ? u + x / 2 : nullptr, chroma ? v + x / 2 : nullptr);
  }
  const std::size_t n = w - x;
  std::uint32_t lastWords[kRunPixels] = {};
  std::uint8_t lastY[kRunPixels], lastU[kRunPixels / 2], lastV[kRunPixels / 2];
  loadWords<PixelBytes>(row + x * PixelBytes, n, true, lastWords);
  yuvOfRun<BlueFirst>(lastWords, chroma, lastY, lastU, lastV);
  std::memcpy(y + x, lastY, n);
  if (chroma) {
    std::memcpy(u + x / 2, lastU, (n + 1) / 2);
    std::memcpy(v + x / 2, lastV, (n + 1) / 2);
  }
}

// The bytes of a pixel word that are not colour: a fourth sample's; a 3-byte pixel has none.
template <int PixelBytes, bool BlueFirst> std::uint32_t keptBits(std::uint32_t word) {
  if constexpr (PixelBytes == 4)
    return word & ~WordLayout<BlueFirst>::colours;
  else
    return 0;
}

// One pixel's word from its luma and its block's chroma terms, over the word's other bytes. Declared
// inline: the pair loop below is vectorised only once this is inlined into it.
template <int PixelBytes, bool BlueFirst>
inline std::uint32_t colourWord(std::uint32_t old, int luma, int redTerm, int greenTerm, int blueTerm) {
  using L = WordLayout<BlueFirst>;
  const int c = 298 * (luma - 16);
  return keptBits<PixelBytes, BlueFirst>(old) | (std::uint32_t{clampByte((c + redTerm) >> 8)} << L::red) |
         (std::uint32_t{clampByte((c + greenTerm) >> 8)} << L::green) |
         (std::uint32_t{clampByte((c + blueTerm) >> 8)} << L::blue);
}

// The pixel words of a run's luma with its chroma, over the words of the same pixels (unread for
// 3-byte pixels). Each 2 x 2 block's chroma terms serve both pixels of a pair.
template <int PixelBytes, bool BlueFirst>
void wordsOfRun(const std::uint8_t *__restrict y, const std::uint8_t *__restrict u,
                const std::uint8_t *__restrict v, std::uint32_t *__restrict words) {
  for (std::size_t i = 0; i < kRunPixels / 2; ++i) {
    const int d = u[i] - 128, e = v[i] - 128;
    const int redTerm = 409 * e + 128, greenTerm = -100 * d - 208 * e + 128, blueTerm = 516 * d + 128;
    words[2 * i] = colourWord<PixelBytes, BlueFirst>(words[2 * i], y[2 * i], redTerm, greenTerm, blueTerm);
    words[2 * i + 1] =
        colourWord<PixelBytes, BlueFirst>(words[2 * i + 1], y[2 * i + 1], redTerm, greenTerm, blueTerm);
  }
}

template <int PixelBytes, bool BlueFirst>
void writeRowFast(std::uint8_t *row, std::size_t w, const std::uint8_t *y, const std::uint8_t *u,
                  const std::uint8_t *v) {
  std::uint32_t words[kRunPixels];
  std::size_t x = 0;
  for (; x + kRunPixels < w; x += kRunPixels) {
    // A fourth sample is kept; a 3-byte pixel's word is all colour.
    if (PixelBytes == 4)
      loadWords<PixelBytes>(row + x * PixelBytes, kRunPixels, false, words);
    wordsOfRun<PixelBytes, BlueFirst>(y + x, u + x / 2, v + x / 2, words);
    storeWords<PixelBytes>(words, kRunPixels, row + x * PixelBytes);
  }
  const std::size_t n = w - x;
  std::uint32_t lastWords[kRunPixels] = {};
  std::uint8_t lastY[kRunPixels] = {}, lastU[kRunPixels / 2] = {}, lastV[kRunPixels / 2] = {};
  std::memcpy(lastY, y + x, n);
  std::memcpy(lastU, u + x / 2, (n + 1) / 2);
  std::memcpy(lastV, v + x / 2, (n + 1) / 2);
  if (PixelBytes == 4)
    loadWords<PixelBytes>(row + x * PixelBytes, n, true, lastWords);
  wordsOfRun<PixelBytes, BlueFirst>(lastY, lastU, lastV, lastWords);
  storeWords<PixelBytes>(lastWords, n, row + x * PixelBytes);
}

using MakeRow = void (*)(const std::uint8_t *, std::size_t, bool, std::uint8_t *, std::uint8_t *,
                         std::uint8_t *);
using WriteRow = void (*)(std::uint8_t *, std::size_t, const std::uint8_t *, const std::uint8_t *,
                          const std::uint8_t *);

// The fast rows of a layout, or null for the general loops (16-bit samples).
MakeRow fastMakeRow(const PixelLayout &layout, bool blueFirst) {
  if (layout.sampleBytes != 1)
    return nullptr;
  if (layout.pixelBytes == 3)
    return blueFirst ? makeRowFast<3, true> : makeRowFast<3, false>;
  return blueFirst ? makeRowFast<4, true> : makeRowFast<4, false>;
}

WriteRow fastWriteRow(const PixelLayout &layout, bool blueFirst) {
  if (layout.sampleBytes != 1)
    return nullptr;
  if (layout.pixelBytes == 3)
    return blueFirst ? writeRowFast<3, true> : writeRowFast<3, false>;
  return blueFirst ? writeRowFast<4, true> : writeRowFast<4, false>;
}

const std::uint8_t *sourceRow(const PixelLayout &layout, const ImageDescriptor &source, std::size_t y) {
  return layout.base + y * static_cast<std::size_t>(source.stride);
}

// One row of a face picture from one row of the platform picture: its luma and, when `chroma`, the
// chroma of its even pixels.
void makeRow(const PixelLayout &layout, MakeRow fast, const std::uint8_t *row, std::size_t w, bool chroma,
             std::uint8_t *yRow, std::uint8_t *uRow, std::uint8_t *vRow) {
  if (fast) {
    fast(row, w, chroma, yRow, uRow, vRow);
    return;
  }
  for (std::size_t x = 0; x < w; ++x) {
    const std::uint8_t *p = row + x * static_cast<std::size_t>(layout.pixelBytes);
    const int r = p[layout.redAt], g = p[layout.greenAt], b = p[layout.blueAt];
    yRow[x] = firstByteValue(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    if (chroma && (x & 1) == 0) {
      uRow[x / 2] = firstByteValue(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128);
      vRow[x / 2] = firstByteValue(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
}

// The rows of a face picture as makeFacePicture makes them from a platform picture, made a pair of rows
// (one chroma row) at a time into rows of its own: the picture as made without a copy of it.
class MadePair {
public:
  MadePair(const PixelLayout &layout, const ImageDescriptor &source, bool blueFirst)
      : m_layout(layout), m_source(source), m_fast(fastMakeRow(layout, blueFirst)),
        m_width(static_cast<std::size_t>(source.width)), m_bytes(2 * m_width + 2 * ((m_width + 1) / 2)) {}

  // Makes the rows of pair p (rows 2p and 2p + 1, the second only when the picture has it).
  void make(std::size_t p) {
    const std::size_t cw = (m_width + 1) / 2;
    for (std::size_t y = 2 * p; y < std::min(2 * p + 2, static_cast<std::size_t>(m_source.height)); ++y)
      makeRow(m_layout, m_fast, sourceRow(m_layout, m_source, y), m_width, (y & 1) == 0,
              m_bytes.data() + (y & 1) * m_width, m_bytes.data() + 2 * m_width,
              m_bytes.data() + 2 * m_width + cw);
  }
  // Plane 0 row y of the pair made last (2p or 2p + 1), or its chroma row for planes 1 and 2.
  const std::uint8_t *row(int plane, std::size_t y) const {
    const std::size_t cw = (m_width + 1) / 2;
    if (plane == 0)
      return m_bytes.data() + (y & 1) * m_width;
    return m_bytes.data() + 2 * m_width + (plane == 2 ? cw : 0);
  }

private:
  const PixelLayout &m_layout;
  const ImageDescriptor &m_source;
  MakeRow m_fast;
  std::size_t m_width;
  std::vector<std::uint8_t> m_bytes;
};

// Writes one row of a face picture into one row of the platform picture.
void writeRow(const PixelLayout &layout, WriteRow fast, std::uint8_t *row, std::size_t w,
              const std::uint8_t *yRow, const std::uint8_t *uRow, const std::uint8_t *vRow) {
  if (fast) {
    fast(row, w, yRow, uRow, vRow);
    return;
  }
  for (std::size_t x = 0; x < w; ++x) {
    const int c = yRow[x] - 16, d = uRow[x / 2] - 128, e = vRow[x / 2] - 128;
    std::uint8_t *p = row + x * static_cast<std::size_t>(layout.pixelBytes);
    storeSample(p + layout.redAt, layout.sampleBytes, clampByte((298 * c + 409 * e + 128) >> 8));
    storeSample(p + layout.greenAt, layout.sampleBytes, clampByte((298 * c - 100 * d - 208 * e + 128) >> 8));
    storeSample(p + layout.blueAt, layout.sampleBytes, clampByte((298 * c + 516 * d + 128) >> 8));
  }
}

const std::uint8_t *planeRow(const BeautyImage &picture, int plane, std::size_t row) {
  return picture.planes[plane].data + row * static_cast<std::size_t>(picture.planes[plane].stride);
}

std::uint8_t *picturePlaneRow(BeautyImage &picture, int plane, std::size_t row) {
  return picture.planes[plane].data + row * static_cast<std::size_t>(picture.planes[plane].stride);
}

// Moves each sample of row where after differs from before by that difference, held to 0..255.
void addSampleChanges(std::uint8_t *row, const std::uint8_t *before, const std::uint8_t *after,
                      std::size_t n) {
  for (std::size_t x = 0; x < n; ++x)
    if (after[x] != before[x])
      row[x] = static_cast<std::uint8_t>(std::clamp(row[x] + after[x] - before[x], 0, 255));
}

bool matches(const BeautyImage &picture, const ImageDescriptor &target) {
  return picture.format == BeautyFormat_Planar420 &&
         picture.width == static_cast<std::uint32_t>(target.width) &&
         picture.height == static_cast<std::uint32_t>(target.height);
}

// Adds the change from the made row to the face picture's row to a platform picture's row: a changed pixel
// takes the change the features made, added to its own colour, so that where they changed only luma its
// colour keeps its chroma, which the 4:2:0 round trip would have blurred at edges.
void addRowChanges(const PixelLayout &layout, std::uint8_t *row, std::size_t w, const std::uint8_t *yRow,
                   const std::uint8_t *uRow, const std::uint8_t *vRow, const std::uint8_t *yMade,
                   const std::uint8_t *uMade, const std::uint8_t *vMade) {
  const std::size_t cw = (w + 1) / 2;
  if (std::memcmp(yRow, yMade, w) == 0 && std::memcmp(uRow, uMade, cw) == 0 &&
      std::memcmp(vRow, vMade, cw) == 0)
    return;
  const std::size_t pixelBytes = static_cast<std::size_t>(layout.pixelBytes);
  for (std::size_t x = 0; x < w; ++x) {
    const int dy = yRow[x] - yMade[x], dd = uRow[x / 2] - uMade[x / 2], de = vRow[x / 2] - vMade[x / 2];
    if (dy == 0 && dd == 0 && de == 0)
      continue;
    std::uint8_t *p = row + x * pixelBytes;
    addToSample(p + layout.redAt, layout.sampleBytes, 298 * dy + 409 * de);
    addToSample(p + layout.greenAt, layout.sampleBytes, 298 * dy - 100 * dd - 208 * de);
    addToSample(p + layout.blueAt, layout.sampleBytes, 298 * dy + 516 * dd);
  }
}

// Writes the rows firstRow and below; with `made`, only the pixels whose luma or block chroma differ from it.
bool writeBack(const BeautyImage &picture, const BeautyImage *made, const ImageDescriptor &target,
               bool blueFirst, int firstRow) {
  PixelLayout layout{};
  if (!layoutOf(target, blueFirst, layout) || !matches(picture, target) ||
      (made != nullptr && !matches(*made, target)))
    return false;
  const std::size_t w = picture.width;
  const int start = std::max(firstRow, 0);
  const WriteRow fast = fastWriteRow(layout, blueFirst);
  runInRowBands(static_cast<int>(picture.height) - start, kMinBandRows, [&](int bandFirst, int bandEnd) {
    for (std::size_t y = static_cast<std::size_t>(start + bandFirst);
         y < static_cast<std::size_t>(start + bandEnd); ++y) {
      std::uint8_t *row = layout.base + y * static_cast<std::size_t>(target.stride);
      const std::uint8_t *yRow = planeRow(picture, 0, y), *uRow = planeRow(picture, 1, y / 2),
                         *vRow = planeRow(picture, 2, y / 2);
      if (made == nullptr)
        writeRow(layout, fast, row, w, yRow, uRow, vRow);
      else
        addRowChanges(layout, row, w, yRow, uRow, vRow, planeRow(*made, 0, y), planeRow(*made, 1, y / 2),
                      planeRow(*made, 2, y / 2));
    }
  });
  return true;
}

// The same against the face picture as made of the target, the target's rows taken a pair at a time: both
// rows of a pair are made before either is written, since the odd row's chroma is the even row's.
bool writeBackAgainstTarget(const BeautyImage &picture, const ImageDescriptor &target, bool blueFirst,
                            int firstRow) {
  PixelLayout layout{};
  if (!layoutOf(target, blueFirst, layout) || !matches(picture, target))
    return false;
  const std::size_t w = picture.width, h = picture.height;
  const std::size_t start = static_cast<std::size_t>(std::max(firstRow, 0));
  if (start >= h)
    return true;
  const std::size_t firstPair = start / 2, pairs = (h + 1) / 2;
  runInRowBands(static_cast<int>(pairs - firstPair), kMinBandRows / 2, [&](int bandFirst, int bandEnd) {
    MadePair made(layout, target, blueFirst);
    for (std::size_t p = firstPair + static_cast<std::size_t>(bandFirst);
         p < firstPair + static_cast<std::size_t>(bandEnd); ++p) {
      made.make(p);
      for (std::size_t y = std::max(2 * p, start); y < std::min(2 * p + 2, h); ++y)
        addRowChanges(layout, layout.base + y * static_cast<std::size_t>(target.stride), w,
                      planeRow(picture, 0, y), planeRow(picture, 1, y / 2), planeRow(picture, 2, y / 2),
                      made.row(0, y), made.row(1, y), made.row(2, y));
    }
  });
  return true;
}

} // namespace

bool writeFacePictureBack(const BeautyImage &picture, const ImageDescriptor &target, bool blueFirst,
                          int firstRow) {
  return writeBack(picture, nullptr, target, blueFirst, firstRow);
}

bool writeChangedFacePixelsBack(const BeautyImage &picture, const BeautyImage &made,
                                const ImageDescriptor &target, bool blueFirst, int firstRow) {
  return writeBack(picture, &made, target, blueFirst, firstRow);
}

bool writeChangedFacePixelsBack(const BeautyImage &picture, const ImageDescriptor &target, bool blueFirst,
                                int firstRow) {
  return writeBackAgainstTarget(picture, target, blueFirst, firstRow);
}

namespace {

// The picture record of 4:2:0 planes of a w x h picture whose chroma rows are cw samples wide.
void setPlanar420(BeautyImage &picture, std::size_t w, std::size_t h, std::size_t cw, std::uint8_t *yPlane,
                  std::uint8_t *uPlane, std::uint8_t *vPlane) {
  picture.format = BeautyFormat_Planar420;
  picture.width = static_cast<std::uint32_t>(w);
  picture.height = static_cast<std::uint32_t>(h);
  picture.planes[0] = {static_cast<std::int32_t>(w), yPlane};
  picture.planes[1] = {static_cast<std::int32_t>(cw), uPlane};
  picture.planes[2] = {static_cast<std::int32_t>(cw), vPlane};
}

} // namespace

bool makeFacePicture(const ImageDescriptor &source, bool blueFirst, FacePictureBytes &pixels,
                     BeautyImage &picture) {
  picture = BeautyImage{};
  pixels.clear();
  PixelLayout layout{};
  if (!layoutOf(source, blueFirst, layout))
    return false;
  const std::size_t w = static_cast<std::size_t>(source.width), h = static_cast<std::size_t>(source.height);
  const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  // Every byte is written below.
  pixels.resize(w * h + 2 * cw * ch);
  std::uint8_t *yPlane = pixels.data();
  std::uint8_t *uPlane = yPlane + w * h;
  std::uint8_t *vPlane = uPlane + cw * ch;
  const MakeRow fast = fastMakeRow(layout, blueFirst);
  // Every row writes its own luma row and, when even, its own chroma row: the bands share nothing.
  runInRowBands(static_cast<int>(h), kMinBandRows, [&](int first, int end) {
    for (std::size_t y = static_cast<std::size_t>(first); y < static_cast<std::size_t>(end); ++y)
      makeRow(layout, fast, sourceRow(layout, source, y), w, (y & 1) == 0, yPlane + y * w,
              uPlane + (y / 2) * cw, vPlane + (y / 2) * cw);
  });
  setPlanar420(picture, w, h, cw, yPlane, uPlane, vPlane);
  return true;
}

bool addFacePictureChanges(BeautyImage &picture, const BeautyImage &made, const BeautyImage &changed) {
  for (const BeautyImage *other : {&made, &changed})
    if (picture.format != BeautyFormat_Planar420 || other->format != BeautyFormat_Planar420 ||
        other->width != picture.width || other->height != picture.height)
      return false;
  const std::size_t widths[3] = {picture.width, (picture.width + 1) / 2, (picture.width + 1) / 2};
  const std::size_t heights[3] = {picture.height, (picture.height + 1) / 2, (picture.height + 1) / 2};
  for (int plane = 0; plane < 3; ++plane)
    for (std::size_t y = 0; y < heights[plane]; ++y)
      addSampleChanges(picturePlaneRow(picture, plane, y), planeRow(made, plane, y),
                       planeRow(changed, plane, y), widths[plane]);
  return true;
}

bool addFacePictureChanges(BeautyImage &picture, const ImageDescriptor &source, bool blueFirst,
                           const BeautyImage &changed) {
  PixelLayout layout{};
  if (!layoutOf(source, blueFirst, layout) || !matches(picture, source) || !matches(changed, source))
    return false;
  const std::size_t w = picture.width, h = picture.height, cw = (w + 1) / 2;
  runInRowBands(static_cast<int>((h + 1) / 2), kMinBandRows / 2, [&](int first, int end) {
    MadePair made(layout, source, blueFirst);
    for (std::size_t p = static_cast<std::size_t>(first); p < static_cast<std::size_t>(end); ++p) {
      made.make(p);
      for (std::size_t y = 2 * p; y < std::min(2 * p + 2, h); ++y)
        addSampleChanges(picturePlaneRow(picture, 0, y), made.row(0, y), planeRow(changed, 0, y), w);
      for (int plane = 1; plane < 3; ++plane)
        addSampleChanges(picturePlaneRow(picture, plane, p), made.row(plane, 2 * p),
                         planeRow(changed, plane, p), cw);
    }
  });
  return true;
}

bool faceChromaWideAvailable() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  }();
  return available;
#else
  return false;
#endif
}

bool readFaceChromaRow(const ImageDescriptor &source, bool blueFirst, int y, std::uint8_t *cb,
                       std::uint8_t *cr) {
  PixelLayout layout{};
  if (!layoutOf(source, blueFirst, layout) || cb == nullptr || cr == nullptr || y < 0 ||
      y >= (source.height + 1) / 2)
    return false;
  // The chroma of each block is its even pixel's, on the even row.
  const std::uint8_t *row = sourceRow(layout, source, 2 * static_cast<std::size_t>(y));
  const std::size_t step = 2 * static_cast<std::size_t>(layout.pixelBytes);
  const std::size_t cw = (static_cast<std::size_t>(source.width) + 1) / 2;
  std::size_t x = 0;
  if (layout.sampleBytes == 1 && faceChromaWideAvailable())
    x = faceChromaRowWide(row, static_cast<std::size_t>(source.width), layout.pixelBytes, layout.redAt,
                          layout.greenAt, layout.blueAt, cb, cr);
  for (; x < cw; ++x) {
    const std::uint8_t *p = row + x * step;
    const int r = p[layout.redAt], g = p[layout.greenAt], b = p[layout.blueAt];
    cb[x] = firstByteValue(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128);
    cr[x] = firstByteValue(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
  }
  return true;
}

bool makeScaledFacePicture(const ImageDescriptor &source, bool blueFirst, std::uint32_t maxSide,
                           FacePictureBytes &pixels, BeautyImage &picture) {
  picture = BeautyImage{};
  pixels.clear();
  PixelLayout layout{};
  if (!layoutOf(source, blueFirst, layout) || maxSide == 0)
    return false;
  const std::uint64_t sourceWidth = static_cast<std::uint64_t>(source.width),
                      sourceHeight = static_cast<std::uint64_t>(source.height);
  std::uint64_t width = sourceWidth, height = sourceHeight;
  if (maxSide < std::max(width, height)) {
    if (height < width) {
      height = height * maxSide / width;
      width = maxSide;
    } else {
      width = width * maxSide / height;
      height = maxSide;
    }
    // 4:2:0 keeps whole chroma blocks, and a very thin picture a pixel across.
    width = (std::max<std::uint64_t>(width, 1) + 1) & ~std::uint64_t(1);
    height = (std::max<std::uint64_t>(height, 1) + 1) & ~std::uint64_t(1);
  }
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  pixels.resize(w * h + 2 * cw * ch);
  std::uint8_t *yPlane = pixels.data(), *uPlane = yPlane + w * h, *vPlane = uPlane + cw * ch;
  // The scaler's 16.16 steps; a chroma sample takes the luma step over the chroma plane, whose sample
  // (a, b) is the chroma of the source pixel (2a, 2b).
  const std::uint64_t stepX = (sourceWidth << 16) / width, stepY = (sourceHeight << 16) / height;
  const MakeRow fast = fastMakeRow(layout, blueFirst);
  std::uint8_t pixelY[2], pixelU[1], pixelV[1];
  auto sample = [&](std::size_t x, std::size_t y) {
    makeRow(layout, fast, sourceRow(layout, source, y) + x * static_cast<std::size_t>(layout.pixelBytes), 1,
            true, pixelY, pixelU, pixelV);
  };
  for (std::size_t j = 0; j < h; ++j)
    for (std::size_t k = 0; k < w; ++k) {
      sample(static_cast<std::size_t>((k * stepX) >> 16), static_cast<std::size_t>((j * stepY) >> 16));
      yPlane[j * w + k] = pixelY[0];
    }
  for (std::size_t j = 0; j < ch; ++j)
    for (std::size_t k = 0; k < cw; ++k) {
      sample(2 * static_cast<std::size_t>((k * stepX) >> 16),
             2 * static_cast<std::size_t>((j * stepY) >> 16));
      uPlane[j * cw + k] = pixelU[0];
      vPlane[j * cw + k] = pixelV[0];
    }
  setPlanar420(picture, w, h, cw, yPlane, uPlane, vPlane);
  return true;
}

bool readFaceLuma(const ImageDescriptor &source, bool blueFirst, int x, int y, int width, int height,
                  std::uint8_t *out) {
  PixelLayout layout{};
  if (!layoutOf(source, blueFirst, layout) || out == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      width > source.width - x || height > source.height - y)
    return false;
  const MakeRow fast = fastMakeRow(layout, blueFirst);
  const std::size_t n = static_cast<std::size_t>(width);
  for (int row = 0; row < height; ++row)
    makeRow(layout, fast,
            sourceRow(layout, source, static_cast<std::size_t>(y + row)) +
                static_cast<std::size_t>(x) * static_cast<std::size_t>(layout.pixelBytes),
            n, false, out + static_cast<std::size_t>(row) * n, nullptr, nullptr);
  return true;
}
