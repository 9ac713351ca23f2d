/*
 * Finds the ICC profile inside a JPEG or TIFF file and copies it out. The container is detected
 * first. For a JPEG, one pass over the markers gathers the APP2 payloads, and joinIccSegments then
 * checks that the profile's pieces form a full set and puts them in order. For a TIFF, libtiff
 * hands over the tag's bytes. Other containers give -1 with both flags false.
 */
#include "platform/io/embeddedprofile.h"

#include <cstring>
#include <fstream>

#include <tiffio.h>

#include "platform/io/tiffsilence.h"

namespace {

// The array's own terminating zero is its twelfth byte, so comparing 12 bytes checks the zero in
// the segment as well.
const char kIccSignature[] = "ICC_PROFILE"; // followed by a terminating zero in the segment
constexpr std::size_t kIccHeader = 14;      // signature, zero, sequence number, segment count

// Walks the markers of a JPEG up to the start of scan, collecting APP2 payloads and the marker index
// of the first "ICC_PROFILE" one.
bool readJpegApp2(const std::string &path, std::vector<std::vector<std::uint8_t>> &payloads,
                  int &firstIndex) {
  std::ifstream in(path, std::ios::binary);
  std::uint8_t soi[2];
  // Only a missing start marker makes the walk fail. Later damage ends it with true and the
  // payloads found so far; joinIccSegments then judges whether they suffice.
  if (!in.read(reinterpret_cast<char *>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8)
    return false;
  firstIndex = -1;
  // The index counts every marker after the start marker, with or without a payload: an APP2
  // straight after one APP0 has index 1.
  for (int index = 0;; ++index) {
    int byte = in.get();
    if (byte != 0xFF)
      return true;
    int marker = in.get();
    // Extra 0xFF bytes before a marker code are legal fill and are skipped.
    while (marker == 0xFF)
      marker = in.get();
    if (marker == EOF || marker == 0xD9 || marker == 0xDA)
      return true;
    // These markers have no length field, so reading one would take the bytes of the next marker.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;
    std::uint8_t lengthBytes[2];
    if (!in.read(reinterpret_cast<char *>(lengthBytes), 2))
      return true;
    // The length includes its own two bytes, so 2 means an empty payload and less is invalid.
    const int length = (lengthBytes[0] << 8) | lengthBytes[1];
    if (length < 2)
      return true;
    if (marker == 0xE2) {
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length - 2));
      if (!in.read(reinterpret_cast<char *>(payload.data()), static_cast<std::streamsize>(payload.size())))
        return true;
      if (firstIndex < 0 && payload.size() >= kIccHeader &&
          std::memcmp(payload.data(), kIccSignature, 12) == 0)
        firstIndex = index;
      payloads.push_back(std::move(payload));
    } else {
      // Seeking past the end of a file need not fail here; the next get then returns EOF, which
      // ends the walk.
      in.seekg(length - 2, std::ios::cur);
      if (!in)
        return true;
    }
  }
}

} // namespace

bool joinIccSegments(const std::vector<std::vector<std::uint8_t>> &app2Payloads, ProfileBytes &profile) {
  profile.clear();
  int count = -1;
  std::vector<const std::vector<std::uint8_t> *> bySequence;
  for (const std::vector<std::uint8_t> &payload : app2Payloads) {
    if (payload.size() < kIccHeader || std::memcmp(payload.data(), kIccSignature, 12) != 0)
      continue;
    const int sequence = payload[12];
    const int total = payload[13];
    if (total == 0 || (count >= 0 && total != count))
      return false;
    // The first ICC segment fixes the number of slots, and later ones must state the same total.
    if (count < 0) {
      count = total;
      bySequence.assign(static_cast<std::size_t>(count), nullptr);
    }
    // Sequence numbers start at 1 and may occur once: with a total of 2, a segment numbered 0 or
    // 3, or a second number 1, rejects the set.
    if (sequence < 1 || sequence > count || bySequence[static_cast<std::size_t>(sequence - 1)])
      return false;
    bySequence[static_cast<std::size_t>(sequence - 1)] = &payload;
  }
  if (count < 0)
    return false;
  std::vector<std::uint8_t> joined;
  for (const std::vector<std::uint8_t> *segment : bySequence) {
    // An empty slot is a segment that never came, for example number 2 of 3.
    if (!segment)
      return false;
    joined.insert(joined.end(), segment->begin() + kIccHeader, segment->end());
  }
  if (joined.empty())
    return false;
  profile.data = std::move(joined);
  return true;
}

int extractIccProfile(const std::string &pathUtf8, ProfileBytes &profile, bool &isJpeg, bool &isTiff) {
  profile.clear();
  const ImageContainer container = detectImageContainer(pathUtf8);
  isJpeg = container == ImageContainer::Jpeg;
  isTiff = container == ImageContainer::Tiff;
  if (isJpeg) {
    std::vector<std::vector<std::uint8_t>> payloads;
    int firstIndex = -1;
    if (!readJpegApp2(pathUtf8, payloads, firstIndex) || !joinIccSegments(payloads, profile))
      return -1;
    // A successful join means there was at least one ICC segment, and the walk uses the same test,
    // so the index is not -1 here.
    return firstIndex;
  }
  if (isTiff) {
    silenceTiffWarnings();
    TIFF *tiff = TIFFOpen(pathUtf8.c_str(), "r");
    if (!tiff)
      return -1;
    std::uint32_t count = 0;
    void *data = nullptr;
    int index = -1;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) == 1 && data && count > 0) {
      const auto *bytes = static_cast<const std::uint8_t *>(data);
      // The bytes belong to libtiff, so they must be copied before TIFFClose.
      profile.data.assign(bytes, bytes + count);
      index = 0;
    }
    TIFFClose(tiff);
    return index;
  }
  return -1;
}
