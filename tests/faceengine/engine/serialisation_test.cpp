/*
 * Checks that a face list written to bytes by one engine can be read back, and that damaged or
 * inconsistent bytes are refused. The fixture holds an engine and a list of two faces, of which
 * the second carries landmark blocks, and its serialise helper gives the tests their bytes. The
 * offsets used here imply a 24-byte header, 80 bytes per face, 4008 for the blocks of the one face
 * that has them, an 8-byte cache header and a 16-byte MD5 digest at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/facelists.h"
#include "faceengine/kit/md5.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

class SerialisationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(FaceEngine_Create(&m_engine), FaceStatus_Ok);
    VTL_FACE faces[2] = {faceWithEyes(0, {101, 80}, {151, 80}), faceWithEyes(0, {300, 90}, {340, 90})};
    faces[0].width = 37;
    ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces, 2, &m_list, &m_count), FaceStatus_Ok);
    // The blocks must exist before the landmarks and keyPoints writes below. The first face stays
    // without them, so both forms of a record are written.
    ASSERT_TRUE(FaceEngine_AllocateBlocks(m_engine->allocator, m_list[1]));
    m_list[1].landmarkCount = 250;
    m_list[1].landmarks[12] = {305, 91};
    m_list[1].keyPoints[12] = {305, 91};
    // Set so that the round trip can show these bits arriving in the reading engine.
    m_engine->usageBits = 0x12;
  }
  void TearDown() override {
    // The list goes back first, because releasing it needs the engine.
    FaceEngine_ReleaseFaces(m_engine, m_list, m_count);
    FaceEngine_Destroy(m_engine);
  }

  // Asks for the length with a null buffer, then fills a buffer of just that size. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<std::uint8_t> serialise(std::int32_t reference) {
    std::int32_t length = 0;
    EXPECT_EQ(FaceEngine_SerializeFaces(m_engine, reference, m_list, m_count, nullptr, &length),
              FaceStatus_Ok);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length));
    EXPECT_EQ(FaceEngine_SerializeFaces(m_engine, reference, m_list, m_count, buffer.data(), &length),
              FaceStatus_Ok);
    return buffer;
  }

  FaceEngine *m_engine = nullptr;
  VTL_FACE *m_list = nullptr;
  std::int32_t m_count = 0;
};

TEST(Serialisation, AnEmptyListIsHeaderCacheHeaderAndDigest) {
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  std::int32_t length = 0;
  EXPECT_EQ(FaceEngine_SerializeFaces(engine, 640, nullptr, 0, nullptr, &length), FaceStatus_Ok);
  // 24 of header, 8 of cache header and 16 of digest.
  EXPECT_EQ(length, 48);
  FaceEngine_Destroy(engine);
}

TEST_F(SerialisationTest, SizeQueryThenFillRoundTrips) {
  const std::vector<std::uint8_t> buffer = serialise(640);
  // 48 + 160 + 4008 = 4216 bytes.
  ASSERT_EQ(buffer.size(), 48u + 2 * 80 + 4008);
  // Presence flags, never the writer's heap addresses.
  VTL_FACE stored;
  std::memcpy(static_cast<void *>(&stored), buffer.data() + 24 + 80, sizeof stored);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stored.landmarks), 1u);
  std::memcpy(static_cast<void *>(&stored), buffer.data() + 24, sizeof stored);
  EXPECT_EQ(stored.landmarks, nullptr);

  // A separate engine, so nothing can be taken from the writer's state. The same reference size,
  // 640, leaves the coordinates unscaled.
  FaceEngine *reader = nullptr;
  ASSERT_EQ(FaceEngine_Create(&reader), FaceStatus_Ok);
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(
      FaceEngine_DeserializeFaces(reader, buffer.data(), std::int32_t(buffer.size()), 640, &faces, &count),
      FaceStatus_Ok);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[0].eye1.x, 101);
  EXPECT_EQ(faces[0].landmarks, nullptr);
  ASSERT_NE(faces[1].landmarks, nullptr);
  // The reader must have blocks of its own, since both lists are released separately.
  EXPECT_NE(faces[1].landmarks, m_list[1].landmarks);
  EXPECT_EQ(faces[1].keyPoints[12].x, 305);
  EXPECT_EQ(reader->usageBits & 0x12u, 0x12u);
  FaceEngine_ReleaseFaces(reader, faces, count);
  FaceEngine_Destroy(reader);
}

TEST_F(SerialisationTest, AnyFlippedByteIsRejectedWithTheEngineUnchanged) {
  const std::vector<std::uint8_t> good = serialise(640);
  // Two bytes of the header, one of the first face record (24 to 103), the last byte before the
  // digest and the last of the digest itself.
  for (std::size_t at :
       {std::size_t(0), std::size_t(5), std::size_t(30), good.size() - 17, good.size() - 1}) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x40;
    FaceEngine *reader = nullptr;
    ASSERT_EQ(FaceEngine_Create(&reader), FaceStatus_Ok);
    VTL_FACE *faces = nullptr;
    // A value no successful read gives, so the check below shows that the output was not written.
    std::int32_t count = -1;
    EXPECT_EQ(FaceEngine_DeserializeFaces(reader, bad.data(), std::int32_t(bad.size()), 640, &faces, &count),
              FaceStatus_DataRejected)
        << "byte " << at;
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(reader->usageBits, 0u);
    FaceEngine_Destroy(reader);
  }
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
  // 20 bytes do not even hold the header.
  EXPECT_EQ(FaceEngine_DeserializeFaces(m_engine, good.data(), 20, 640, &faces, &count),
            FaceStatus_DataRejected);
}

// A digest proves only that the bytes belong together: counts and sizes that do not fit are refused.
TEST_F(SerialisationTest, ForgedSizesWithAValidDigestAreRejected) {
  const std::vector<std::uint8_t> good = serialise(640);
  struct Case {
    const char *name;
    std::size_t offset;
    std::int32_t value;
  };
  // The last offset is 24 + 160 + 4008 + 4 = 4196, the second word of the cache header.
  for (const Case &c :
       {Case{"face count", 20, 5000}, Case{"face section", 16, 9}, Case{"negative count", 20, -1},
        Case{"cache records", 24 + 2 * 80 + 4008 + 4, 1000000}}) {
    std::vector<std::uint8_t> forged = good;
    std::memcpy(forged.data() + c.offset, &c.value, 4);
    // The digest is made again after the change; otherwise the bytes would be refused for their
    // digest and the size checks would not be reached.
    const auto digest = md5Digest(forged.data(), forged.size() - 16);
    std::memcpy(forged.data() + forged.size() - 16, digest.data(), 16);
    VTL_FACE *faces = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(FaceEngine_DeserializeFaces(m_engine, forged.data(), std::int32_t(forged.size()), 640, &faces,
                                          &count),
              FaceStatus_DataRejected)
        << c.name;
    EXPECT_EQ(faces, nullptr) << c.name;
  }
}

// Reading at 1280 what was written at 640 scales by two: x 101 becomes 202, the width 37 becomes
// 74 and the key point's y 91 becomes 182.
TEST_F(SerialisationTest, ADoubledReferenceSizeDoublesTheCoordinates) {
  const std::vector<std::uint8_t> buffer = serialise(640);
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(
      FaceEngine_DeserializeFaces(m_engine, buffer.data(), std::int32_t(buffer.size()), 1280, &faces, &count),
      FaceStatus_Ok);
  EXPECT_EQ(faces[0].eye1.x, 202);
  EXPECT_EQ(faces[0].width, 74);
  EXPECT_EQ(faces[1].landmarks[12].x, 610);
  EXPECT_EQ(faces[1].keyPoints[12].y, 182);
  FaceEngine_ReleaseFaces(m_engine, faces, count);
}

} // namespace
