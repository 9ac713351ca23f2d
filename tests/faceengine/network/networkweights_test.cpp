/*
 * Checks the reader of the weight format and the hand-out of its tensors to a network. SmallFile
 * builds a valid file of 68 bytes in memory; the tests read it as it is, or change a field with
 * SetUnsigned and expect a particular status. The built-in landmark model serves as the large
 * example, read whole and cut short. NetworkParameters is then tested on top of a NetworkWeights
 * that has been read, with storage the test provides.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "faceengine/network/embeddedmodels.h"
#include "faceengine/network/networkparameters.h"
#include "faceengine/network/networkweights.h"

namespace {

// Appends the lowest count bytes of the value, least significant first: 256 in two bytes is 0, 1.
// Shifting rather than copying memory makes the order independent of the processor.
void PutUnsigned(std::vector<std::uint8_t> &bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Takes the bit pattern through an integer, so the eight bytes get the same order as the other
// fields.
void PutDouble(std::vector<std::uint8_t> &bytes, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutUnsigned(bytes, bits, 8);
}

// A weight file of two tensors: "a" 2x3 uint8 (scale 0.5, min -1) holding 0..5, "b" [2] float32.
std::vector<std::uint8_t> SmallFile() {
  std::vector<std::uint8_t> bytes = {'V', 'F', 'N', 'W'};
  PutUnsigned(bytes, 1, 4);
  PutUnsigned(bytes, 2, 4);
  // The file length is not known yet; these four bytes at offset 12 are filled in at the end.
  PutUnsigned(bytes, 0, 4);
  // A tensor is name length, name, rank, type and dimensions. Type 1 then has a scale and a
  // minimum as doubles before its one-byte values.
  PutUnsigned(bytes, 1, 2);
  bytes.push_back('a');
  bytes.push_back(2);
  bytes.push_back(1);
  PutUnsigned(bytes, 2, 4);
  PutUnsigned(bytes, 3, 4);
  PutDouble(bytes, 0.5);
  PutDouble(bytes, -1.0);
  for (std::uint8_t q = 0; q < 6; ++q)
    bytes.push_back(q);
  // Type 0 has no scale or minimum; its floats follow the dimensions directly.
  PutUnsigned(bytes, 1, 2);
  bytes.push_back('b');
  bytes.push_back(1);
  bytes.push_back(0);
  PutUnsigned(bytes, 2, 4);
  for (const float value : {1.5f, -2.25f}) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutUnsigned(bytes, bits, 4);
  }
  // The length counts the whole file, header included: 16 + 35 for "a" + 17 for "b" = 68.
  const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i)
    bytes[12 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  return bytes;
}

// Overwrites bytes in place, in the order PutUnsigned writes them. The offset plus the count must
// lie within the vector, as nothing here checks it.
void SetUnsigned(std::vector<std::uint8_t> &bytes, std::size_t offset, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// For tests that need only the status; the reader and its tensors are gone on return.
NetworkWeightsStatus ReadBytes(const std::vector<std::uint8_t> &bytes) {
  NetworkWeights weights;
  return weights.Read(bytes.data(), bytes.size());
}

TEST(NetworkWeights, ReadsAndDequantisesBothTypes) {
  const std::vector<std::uint8_t> bytes = SmallFile();
  NetworkWeights weights;
  ASSERT_EQ(weights.Read(bytes.data(), bytes.size()), NetworkWeightsStatus::Ok);
  ASSERT_EQ(weights.TensorCount(), 2);
  const NetworkWeightTensor *a = weights.Find("a");
  const NetworkWeightTensor *b = weights.Find("b");
  ASSERT_TRUE(a && b);
  // "ab" begins with an existing name, so this shows that names are compared whole.
  EXPECT_EQ(weights.Find("ab"), nullptr);
  EXPECT_EQ(a->rank, 2);
  EXPECT_EQ(a->dimensions[1], 3);
  float values[6] = {};
  // A stored byte q becomes q * scale + minimum, so 5 gives 5 * 0.5 - 1 = 1.5.
  NetworkWeights::Dequantise(*a, values);
  for (int q = 0; q < 6; ++q)
    EXPECT_FLOAT_EQ(values[q], q * 0.5f - 1.0f);
  NetworkWeights::Dequantise(*b, values);
  EXPECT_FLOAT_EQ(values[0], 1.5f);
  EXPECT_FLOAT_EQ(values[1], -2.25f);
}

TEST(NetworkWeights, BuiltInLandmarkModelReads) {
  NetworkWeights weights;
  ASSERT_EQ(weights.Read(LandmarkModelBytes, LandmarkModelByteCount), NetworkWeightsStatus::Ok);
  EXPECT_EQ(weights.TensorCount(), 49);
  const NetworkWeightTensor *dense = weights.Find("fc/weights");
  ASSERT_NE(dense, nullptr);
  EXPECT_EQ(dense->dimensions[0], 256);
  EXPECT_EQ(dense->dimensions[1], 136);
}

// Every cut of the real model is refused, both as it is (its header then promises more bytes than
// there are) and with the header's length mended to the cut, so the tensors themselves run out.
TEST(NetworkWeights, TruncatedModelIsRefusedAtEveryCut) {
  const std::vector<std::uint8_t> model(LandmarkModelBytes, LandmarkModelBytes + LandmarkModelByteCount);
  // Tries each length below 256, where the header and the first tensor fields lie, then goes on in
  // steps of 509 to keep the run short.
  for (std::size_t cut = 0; cut < model.size(); cut += cut < 256 ? 1 : 509) {
    std::vector<std::uint8_t> part(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(cut));
    const NetworkWeightsStatus status = ReadBytes(part);
    ASSERT_TRUE(status == NetworkWeightsStatus::Truncated)
        << "cut at " << cut << ": " << NetworkWeights_StatusText(status);
    // The length field is bytes 12 to 15, so a shorter cut has no complete field to mend.
    if (cut >= 16) {
      SetUnsigned(part, 12, static_cast<std::uint32_t>(cut), 4);
      ASSERT_EQ(ReadBytes(part), NetworkWeightsStatus::Truncated) << "mended cut at " << cut;
    }
  }
}

// One change to SmallFile(): the value is written at the offset over the given number of bytes,
// and reading must then give the expected status. The name also becomes part of the test's name.
struct DamageCase {
  const char *name;
  std::size_t offset;
  std::uint32_t value;
  int bytes;
  NetworkWeightsStatus expected;
};

// Offsets into SmallFile(): header 0..15, then "a": name length 16, name 18, rank 19, type 20,
// dimensions 21 and 25.
const DamageCase DamageCases[] = {
    {"magic", 0, 'X', 1, NetworkWeightsStatus::NotWeightFile},
    {"version", 4, 2, 4, NetworkWeightsStatus::UnknownVersion},
    {"no_tensors", 8, 0, 4, NetworkWeightsStatus::BadTensor},
    {"too_many_tensors", 8, 100000, 4, NetworkWeightsStatus::TooManyTensors},
    {"more_tensors_than_bytes", 8, 3, 4, NetworkWeightsStatus::Truncated},
    {"fewer_tensors_than_bytes", 8, 1, 4, NetworkWeightsStatus::SizeMismatch},
    {"length_too_short", 12, 20, 4, NetworkWeightsStatus::SizeMismatch},
    {"length_too_long", 12, 1000, 4, NetworkWeightsStatus::Truncated},
    {"name_past_end", 16, 60000, 2, NetworkWeightsStatus::Truncated},
    {"empty_name", 16, 0, 2, NetworkWeightsStatus::BadTensor},
    {"rank_zero", 19, 0, 1, NetworkWeightsStatus::BadTensor},
    {"rank_five", 19, 5, 1, NetworkWeightsStatus::BadTensor},
    {"unknown_type", 20, 7, 1, NetworkWeightsStatus::BadTensor},
    {"zero_dimension", 21, 0, 4, NetworkWeightsStatus::BadTensor},
    {"huge_dimensions", 25, 0x7fffffffu, 4, NetworkWeightsStatus::Truncated},
};

class DamagedWeights : public testing::TestWithParam<DamageCase> {};

// Each row damages a fresh copy, so one field at a time is wrong. The tensor count must be 0 even
// where the damage shows late, as when the header promises three tensors and the first two are
// sound.
TEST_P(DamagedWeights, GiveTheirStatus) {
  const DamageCase &c = GetParam();
  std::vector<std::uint8_t> bytes = SmallFile();
  SetUnsigned(bytes, c.offset, c.value, c.bytes);
  NetworkWeights weights;
  EXPECT_EQ(weights.Read(bytes.data(), bytes.size()), c.expected);
  EXPECT_EQ(weights.TensorCount(), 0) << "a refused file has no tensors";
  EXPECT_STRNE(NetworkWeights_StatusText(c.expected), "");
}

INSTANTIATE_TEST_SUITE_P(NetworkWeights, DamagedWeights, testing::ValuesIn(DamageCases),
                         [](const testing::TestParamInfo<DamageCase> &row) {
                           return std::string(row.param.name);
                         });

TEST(NetworkWeights, ExtraBytesAfterTheLastTensorAreRefused) {
  std::vector<std::uint8_t> bytes = SmallFile();
  bytes.push_back(0);
  // With the length mended to 69 the header agrees with the buffer, so what is left to refuse is
  // the byte that belongs to no tensor.
  SetUnsigned(bytes, 12, static_cast<std::uint32_t>(bytes.size()), 4);
  EXPECT_EQ(ReadBytes(bytes), NetworkWeightsStatus::SizeMismatch);
}

TEST(NetworkParameters, RefusesWrongShapesMissingNamesAndOverflow) {
  const std::vector<std::uint8_t> bytes = SmallFile();
  NetworkWeights weights;
  ASSERT_EQ(weights.Read(bytes.data(), bytes.size()), NetworkWeightsStatus::Ok);
  // The alignment matters: the tensors are placed on 32-byte boundaries, which is eight floats,
  // and the offsets expected below count from an aligned start.
  alignas(32) float storage[16] = {};
  {
    // "a" holds 6 floats and takes up 8, so "b" starts at 8. Each block below makes a new
    // NetworkParameters, which begins again at the start of the same storage.
    NetworkParameters parameters(weights, storage, 16);
    const float *a = parameters.Take("a", {2, 3});
    const float *b = parameters.Take("b", {2});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b - a, 8) << "each tensor starts on a 32-byte boundary";
    EXPECT_FLOAT_EQ(a[5], 1.5f);
    EXPECT_FALSE(parameters.Failed());
  }
  {
    NetworkParameters parameters(weights, storage, 16);
    EXPECT_EQ(parameters.Take("a", {3, 2}), nullptr);
    EXPECT_TRUE(parameters.Failed());
    EXPECT_NE(parameters.Take("b", {2}), nullptr) << "later tensors still come";
    EXPECT_TRUE(parameters.Failed()) << "the first failure sticks";
  }
  // One dimension too few, and one too many. {2, 3, 1} holds the same six values as {2, 3} and is
  // still refused, so the rank has to match and not just the count.
  for (const auto &shape : {std::initializer_list<std::int32_t>{2}, {2, 3, 1}}) {
    NetworkParameters parameters(weights, storage, 16);
    EXPECT_EQ(parameters.Take("a", shape), nullptr);
  }
  {
    NetworkParameters parameters(weights, storage, 16);
    EXPECT_EQ(parameters.Take("c", {2}), nullptr);
    EXPECT_TRUE(parameters.Failed());
  }
  {
    // The two floats of "b" would end at 10, within the 12; the refusal shows that the space up to
    // the next boundary counts as well.
    NetworkParameters parameters(weights, storage, 12);
    EXPECT_NE(parameters.Take("a", {2, 3}), nullptr);
    EXPECT_EQ(parameters.Take("b", {2}), nullptr) << "8 + 8 floats do not fit in 12";
    EXPECT_TRUE(parameters.Failed());
  }
}

} // namespace
