/*
 * Checks the LZW decoder against a small encoder written here: data becomes a code list, the list
 * is packed into bits, and the decoded result is compared with the data. Keeping the list apart
 * from the packing lets the tests leave out the end code, name codes that do not exist yet or
 * overfill the table. Broken streams and failed allocations must both give a null array and leave
 * no block behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "faceengine/eyes/lzwdecoder.h"
#include "faceengine/kit/facetestallocator.h"

namespace {

// An independent LZW writer: code j after a reset is written with the width the table of 258 + j
// codes needs; resetEvery (0: never) puts a reset code after that many codes.
struct Stream {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bitBuffer = 0;
  int bits = 0;
  std::uint32_t j = 0;
  // j counts the codes since the last reset. Codes 0 to 253 take 9 bits; at j = 254 the sum 258 +
  // j reaches 512 and the width becomes 10. It stops growing at 16.
  void put(std::uint32_t code) {
    int width = 9;
    while (width < 16 && 258u + j >= (1u << width))
      ++width;
    for (int i = width - 1; i >= 0; --i) {
      bitBuffer = (bitBuffer << 1) | ((code >> i) & 1u);
      if (++bits == 8) {
        bytes.push_back(static_cast<std::uint8_t>(bitBuffer));
        bits = 0;
        bitBuffer = 0;
      }
    }
    ++j;
  }
  void finish() {
    if (bits)
      bytes.push_back(static_cast<std::uint8_t>(bitBuffer << (8 - bits)));
    bits = 0;
  }
  // The bytes with their length in front, as the decoder reads them.
  std::vector<std::uint8_t> framed() const {
    std::vector<std::uint8_t> out(4 + bytes.size());
    const std::uint32_t n = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(out.data(), &n, 4);
    if (!bytes.empty())
      std::memcpy(out.data() + 4, bytes.data(), bytes.size());
    return out;
  }
};

// Codes of data (end code not included); a reset after resetEvery codes when non-zero.
std::vector<std::uint32_t> lzwCodes(const std::vector<std::uint8_t> &data, std::uint32_t resetEvery) {
  std::vector<std::uint32_t> codes;
  std::map<std::pair<std::uint32_t, std::uint8_t>, std::uint32_t> table;
  // Needs at least one byte of data. w is the code of the string matched so far.
  std::uint32_t next = 258, w = data[0], sinceReset = 0;
  for (std::size_t i = 1; i < data.size(); ++i) {
    const auto it = table.find({w, data[i]});
    if (it != table.end()) {
      w = it->second;
      continue;
    }
    codes.push_back(w);
    table[{w, data[i]}] = next++;
    w = data[i];
    // A reset can go here because w was just set to a single byte, which needs no table entry; a
    // longer match would refer to a cleared one.
    if (resetEvery && ++sinceReset == resetEvery) {
      codes.push_back(256);
      table.clear();
      next = 258;
      sinceReset = 0;
    }
  }
  codes.push_back(w);
  return codes;
}

Stream encode(const std::vector<std::uint32_t> &codes, bool withEnd = true) {
  Stream s;
  for (std::uint32_t c : codes) {
    s.put(c);
    // The reset code itself goes out at the old width. Zeroing j afterwards cancels its own
    // increment, so the next code is back at 9 bits.
    if (c == 256)
      s.j = 0;
  }
  if (withEnd)
    s.put(257);
  s.finish();
  return s;
}

struct Decoded {
  std::uint8_t *array = nullptr;
  FaceTestAllocator allocator;
  // The decoder gets a pointer to the first code byte, with the length in the four bytes before
  // it. The input may be a temporary, since only the decoded array is kept.
  explicit Decoded(const std::vector<std::uint8_t> &framed, std::uint32_t failAt = 0) {
    FaceTestAllocator_Init(&allocator, failAt);
    array = Beauty_LzwDecode(FaceTestAllocator_Base(&allocator), framed.data() + 4);
  }
  ~Decoded() { Beauty_FreeKitArray(FaceTestAllocator_Base(&allocator), array); }
  std::vector<std::uint8_t> bytes() const {
    return array ? std::vector<std::uint8_t>(array, array + Beauty_KitArrayLength(array))
                 : std::vector<std::uint8_t>{};
  }
};

std::vector<std::uint8_t> sample(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t s = seed;
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes 0 to 96 are noise, 97 to 290 are runs of up to 13 equal bytes, and the pattern
    // repeats. The noise takes the top eight bits because the low bits of such a generator repeat
    // quickly.
    s = s * 1664525u + 1013904223u;
    // Runs and noise, as template planes mix flat areas and strokes.
    v[i] = (i / 97) % 3 == 0 ? static_cast<std::uint8_t>(s >> 24) : static_cast<std::uint8_t>((i / 13) % 7);
  }
  return v;
}

TEST(LzwDecoder, RoundTripsWithAndWithoutResets) {
  const std::vector<std::uint8_t> data = sample(60000, 7);
  // With 300 codes the width steps from 9 to 10 bits before each reset; with 4000 it reaches 13
  // bits, since 258 + 3838 = 4096.
  for (std::uint32_t resetEvery : {0u, 300u, 4000u}) {
    const Decoded d(encode(lzwCodes(data, resetEvery)).framed());
    ASSERT_NE(d.array, nullptr) << "reset every " << resetEvery;
    EXPECT_EQ(d.bytes(), data) << "reset every " << resetEvery;
    EXPECT_EQ(std::memcmp(d.array - 8, "\x01\0\0\0", 4), 0) << "element size 1";
  }
}

// The codes stand for strings of 1, 2, 3 and more bytes, so 99 codes cover 4950 bytes and one more
// covers the last 50.
TEST(LzwDecoder, DecodesTheRepeatedStringCaseAndALiteralFirstCode) {
  // "aaaa...": every code after the first names the entry that is still being defined.
  const std::vector<std::uint8_t> data(5000, 'a');
  const Decoded d(encode(lzwCodes(data, 0)).framed());
  EXPECT_EQ(d.bytes(), data);
  const Decoded single(encode({'x'}).framed());
  EXPECT_EQ(single.bytes(), std::vector<std::uint8_t>{'x'});
}

TEST(LzwDecoder, AStreamMayEndWithATrailingByte) {
  Stream s = encode(lzwCodes(sample(500, 3), 0));
  s.bytes.push_back(0x5A);
  const Decoded d(s.framed());
  EXPECT_EQ(d.bytes(), sample(500, 3));
}

struct BadStream {
  const char *name;
  std::vector<std::uint8_t> framed;
};

TEST(LzwDecoder, RefusesBrokenStreams) {
  std::vector<std::uint32_t> codes = lzwCodes(sample(3000, 5), 0);
  // After 'a' and 'b' the table ends at 258 and 259 is the entry being defined, so 262 cannot be
  // resolved.
  std::vector<std::uint32_t> unknown = {'a', 'b', 262};
  // More codes than a 16-bit table holds, without a reset.
  std::vector<std::uint32_t> overflowing;
  // The table reaches 65536 entries after 65278 codes (258 + 65278), before the 65300 literals
  // end.
  for (std::uint32_t i = 0; i < 65300; ++i)
    overflowing.push_back(i % 256);
  const Stream empty;
  const BadStream cases[] = {
      {"empty input", empty.framed()},
      {"stops one code before the end code", encode(codes, false).framed()},
      {"a code beyond the table", encode(unknown).framed()},
      {"the table outgrows 16-bit codes", encode(overflowing).framed()},
  };
  for (const BadStream &c : cases) {
    const Decoded d(c.framed);
    EXPECT_EQ(d.array, nullptr) << c.name;
    EXPECT_EQ(d.allocator.liveBlocks.load(), 0) << c.name;
  }
}

TEST(LzwDecoder, EveryFailedAllocationGivesNothingAndLeaksNothing) {
  const std::vector<std::uint8_t> framed = encode(lzwCodes(sample(40000, 9), 0)).framed();
  // Stops at the first failAt that the decoder does not reach; by then each of its allocations has
  // failed once.
  for (std::uint32_t failAt = 1;; ++failAt) {
    Decoded d(framed, failAt);
    const bool reached = d.allocator.allocations.load() >= failAt;
    if (!reached) {
      EXPECT_NE(d.array, nullptr);
      break;
    }
    EXPECT_EQ(d.array, nullptr) << "allocation " << failAt;
    EXPECT_EQ(d.allocator.liveBlocks.load(), 0) << "allocation " << failAt;
  }
}

} // namespace
