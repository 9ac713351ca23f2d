// Cutting a picture into noise bands and sewing them back with the 16-row cross-fade, with a
// stand-in filter whose output is known.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pipeline/noisebands.h"

namespace {

struct Expected {
  int height;
  std::vector<NoiseBand> bands;
};

bool sameBands(const std::vector<NoiseBand> &a, const std::vector<NoiseBand> &b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].firstRow != b[i].firstRow || a[i].ownRows != b[i].ownRows ||
        a[i].contextRows != b[i].contextRows) {
      return false;
    }
  }
  return true;
}

// A picture whose samples are known; 3 or 4 samples of 8 or 16 bits.
struct Picture {
  // The constructor initialises these in the order they stand here: stride needs samples and
  // bytesPerSample, and bytes needs stride.
  int width, height, samples, bytesPerSample, stride;
  std::vector<std::uint8_t> bytes;
  // Rows are padded up to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, and (15 + 3) / 4 * 4
  // gives 16. The samples start as zero.
  Picture(int w, int h, bool alpha, bool is16)
      : width(w), height(h), samples(alpha ? 4 : 3), bytesPerSample(is16 ? 2 : 1),
        stride((w * samples * bytesPerSample + 3) / 4 * 4), bytes(static_cast<std::size_t>(stride) * h) {}
  unsigned get(int x, int y, int c) const {
    const std::size_t i =
        static_cast<std::size_t>(y) * stride + (static_cast<std::size_t>(x) * samples + c) * bytesPerSample;
    if (bytesPerSample == 2) {
      std::uint16_t v;
      std::memcpy(&v, bytes.data() + i, 2);
      return v;
    }
    return bytes[i];
  }
  void set(int x, int y, int c, unsigned v) {
    const std::size_t i =
        static_cast<std::size_t>(y) * stride + (static_cast<std::size_t>(x) * samples + c) * bytesPerSample;
    if (bytesPerSample == 2) {
      const std::uint16_t s = static_cast<std::uint16_t>(v);
      std::memcpy(bytes.data() + i, &s, 2);
    } else {
      bytes[i] = static_cast<std::uint8_t>(v);
    }
  }
  // The view points into bytes and owns nothing: a filter given it writes straight into this
  // picture, which has to outlive the view.
  NoiseBandPicture view() {
    NoiseBandPicture p;
    p.pixels = bytes.data();
    p.width = width;
    p.height = height;
    p.stride = stride;
    p.is16 = bytesPerSample == 2;
    p.hasAlpha = samples == 4;
    return p;
  }
};

} // namespace

TEST(NoiseBands, CutsAsManyBandsAsTheHeightAllows) {
  // At 600 rows three bands own 192 each and reach 16 rows into the next, so they filter 208; the
  // last owns the remaining 600 - 576 = 24 and has nothing below to borrow. Under 256 rows the
  // list is empty.
  const std::vector<Expected> cases = {
      {1, {}},
      {255, {}},
      {256, {{0, 224, 16}, {224, 32, 0}}},
      {600, {{0, 192, 16}, {192, 192, 16}, {384, 192, 16}, {576, 24, 0}}},
      {1041,
       {{0, 128, 16},
        {128, 128, 16},
        {256, 128, 16},
        {384, 128, 16},
        {512, 128, 16},
        {640, 128, 16},
        {768, 128, 16},
        {896, 128, 16},
        {1024, 17, 0}}},
  };
  for (const Expected &c : cases) {
    EXPECT_TRUE(sameBands(noiseBands(c.height), c.bands)) << "height " << c.height;
  }
  // 1041 rows fill a buffer of 1041 + 128 rows exactly.
  int rows = 0;
  for (const NoiseBand &b : noiseBands(1041)) {
    rows += b.ownRows + b.contextRows;
  }
  EXPECT_EQ(rows, 1041 + 128);
  // Every height: the bands tile the picture, each with context but the last, at most nine.
  for (int height = 256; height <= 5000; ++height) {
    const std::vector<NoiseBand> bands = noiseBands(height);
    ASSERT_GE(bands.size(), 1u) << height; // 257 rows: one band takes the single rest row
    ASSERT_LE(bands.size(), 9u) << height;
    int next = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
      ASSERT_EQ(bands[i].firstRow, next) << height;
      // A band's first rows are the seam with the band above, so a band of 16 rows or fewer would
      // be all seam. At 1041 rows the last one owns 17, one above this limit.
      ASSERT_GT(bands[i].ownRows, kNoiseSeamRows) << height;
      ASSERT_EQ(bands[i].contextRows, i + 1 < bands.size() ? kNoiseSeamRows : 0) << height;
      next += bands[i].ownRows;
    }
    ASSERT_EQ(next, height);
  }
}

TEST(NoiseBands, SmallPicturesGoToTheFilterInOneCall) {
  Picture p(5, 255, false, false);
  int calls = 0;
  // One row short of the first height that is cut. The filter gets the picture's own memory, not a
  // copy, and its 0 turns into true.
  EXPECT_TRUE(filterInNoiseBands(p.view(), [&](std::uint8_t *rows, int count) {
    ++calls;
    EXPECT_EQ(rows, p.bytes.data());
    EXPECT_EQ(count, 255);
    return 0;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(filterInNoiseBands(p.view(), [](std::uint8_t *, int) { return 1; })) << "its answer counts";
}

TEST(NoiseBands, SeamsCrossFadeTheTwoBandsVersionsAndLeaveAlpha) {
  struct Case {
    bool alpha, is16;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    Picture p(3, 600, c.alpha, c.is16);
    // Each band fills its colour samples with a level of its own, read from its first row.
    const unsigned scale = c.is16 ? 257 : 1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        for (int k = 0; k < 3; ++k) {
          // Four rows share a level so that it fits 8 bits: row 599 gives 149, and the 40 added by
          // the filter still leaves it under 255.
          p.set(x, y, k, (y / 4) * scale);
        }
        if (c.alpha) {
          p.set(x, y, 3, (7 * y + x) % 200);
        }
      }
    }
    const int samples = p.samples, bps = p.bytesPerSample;
    auto fill = [&](std::uint8_t *rows, int count) {
      std::uint16_t first;
      if (bps == 2) {
        std::memcpy(&first, rows, 2);
      } else {
        first = rows[0];
      }
      // Bands starting at rows 0, 192, 384 and 576 read 0, 48, 96 and 144 and so fill with 40, 88,
      // 136 and 184 (times scale). Context rows are filled too, which gives each seam row two
      // versions to mix.
      const unsigned level = first + 40u * scale;
      for (int r = 0; r < count; ++r) {
        for (int x = 0; x < 3; ++x) {
          for (int k = 0; k < 3; ++k) {
            const std::size_t i =
                static_cast<std::size_t>(r) * p.stride + (static_cast<std::size_t>(x) * samples + k) * bps;
            if (bps == 2) {
              const std::uint16_t s = static_cast<std::uint16_t>(level);
              std::memcpy(rows + i, &s, 2);
            } else {
              rows[i] = static_cast<std::uint8_t>(level);
            }
          }
        }
      }
      return 0;
    };
    const Picture original = p;
    ASSERT_TRUE(filterInNoiseBands(p.view(), fill));
    const std::vector<NoiseBand> bands = noiseBands(600);
    for (std::size_t b = 0; b < bands.size(); ++b) {
      const unsigned mine = (bands[b].firstRow / 4 + 40u) * scale;
      const int seamStart = bands[b].firstRow + bands[b].ownRows;
      // Except in the first band, the top 16 rows hold a mix with the band above, so the band's
      // pure level starts after them.
      const int ownStart = b == 0 ? 0 : bands[b].firstRow + kNoiseSeamRows;
      for (int y = ownStart; y < seamStart; ++y) {
        ASSERT_EQ(p.get(1, y, 0), mine) << "row " << y;
      }
      if (b + 1 == bands.size()) {
        continue;
      }
      const unsigned next = (bands[b + 1].firstRow / 4 + 40u) * scale;
      for (int k = 0; k < kNoiseSeamRows; ++k) {
        // The weight grows from 0 to 239 and does not reach 255 inside the seam. In the first
        // 8-bit seam, row 8 has w = 127 and expects (88 * 127 + 40 * 128) / 255 = 63, truncated.
        const unsigned w = 255u * k / 16u;
        const unsigned expected = (next * w + mine * (255u - w)) / 255u;
        for (int ch = 0; ch < 3; ++ch) {
          ASSERT_EQ(p.get(2, seamStart + k, ch), expected) << "seam row " << k << " of band " << b;
        }
      }
    }
    if (c.alpha) {
      for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
          ASSERT_EQ(p.get(x, y, 3), original.get(x, y, 3)) << "alpha at row " << y;
        }
      }
    }
  }
}

TEST(NoiseBands, EveryBandRunsOnItsOwnRowsAndContext) {
  Picture p(4, 1041, false, false);
  std::vector<int> counts;
  std::mutex lock;
  EXPECT_TRUE(filterInNoiseBands(p.view(), [&](std::uint8_t *, int count) {
    // Bands may be filtered at the same time, so the list is locked, and the order of arrival
    // means nothing, hence the sort below.
    std::lock_guard<std::mutex> guard(lock);
    counts.push_back(count);
    return 1; // a failing band still leaves the step done
  }));
  std::sort(counts.begin(), counts.end());
  // Eight bands of 128 + 16 rows and a last one of 17. The true result above differs from the
  // uncut picture, where the filter's nonzero answer makes the step false.
  EXPECT_EQ(counts, (std::vector<int>{17, 144, 144, 144, 144, 144, 144, 144, 144}));
}

TEST(NoiseBands, EveryBandReadsItsRowsAsTheyWereBeforeAnyBandWrote) {
  // A band that saw rows another band had already filtered (its first rows, or the context rows below
  // it) would filter the wrong picture. Every row's samples name the row, so a band's first row says
  // where it starts.
  for (const int height : {256, 1041, 4000}) {
    Picture p(5, height, false, true);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        for (int k = 0; k < 3; ++k) {
          // Samples need 16 bits: row 3999 stores up to 15998. Dividing by 4 drops k and gives the
          // row back.
          p.set(x, y, k, static_cast<unsigned>(4 * y + k));
        }
      }
    }
    const Picture original = p;
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 3 * 2;
    std::mutex lock;
    int wrongRows = 0;
    ASSERT_TRUE(filterInNoiseBands(p.view(), [&](std::uint8_t *rows, int count) {
      std::uint16_t named;
      std::memcpy(&named, rows, 2);
      const int first = named / 4;
      int wrong = 0;
      for (int r = 0; r < count; ++r) {
        const std::size_t at = static_cast<std::size_t>(first + r) * p.stride;
        // The range test comes first, so memcmp does not read past the original when a changed
        // first sample names a row too far down. Each bad row adds 1.
        wrong += first + r >= height ||
                 std::memcmp(rows + static_cast<std::size_t>(r) * p.stride, original.bytes.data() + at, rowBytes) != 0;
      }
      // Every sample of the band changes, its context rows too, as a filter's would.
      for (int r = 0; r < count; ++r) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
          // XOR with a nonzero value changes whatever byte it meets, so a band that read rows
          // already written by another would fail the comparison above.
          rows[static_cast<std::size_t>(r) * p.stride + i] ^= 0x55;
        }
      }
      const std::lock_guard<std::mutex> guard(lock);
      wrongRows += wrong;
      return 0;
    }));
    EXPECT_EQ(wrongRows, 0) << "height " << height;
  }
}
