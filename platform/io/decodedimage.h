#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/imagebuffer.h"
#include "platform/colour/colourprofile.h"

// Largest side and largest pixel count that the decoders accept on any machine: room for the largest
// camera photos (some 150 megapixels), while a file that only declares more (a 16000 x 16000 PNG of a few
// hundred kilobytes) is refused before anything is allocated, however much memory the machine has. A
// 16-bit working image of that count, sized for either orientation, stays far below 2 GiB.
constexpr int kMaxImageSide = 65535;
constexpr std::size_t kMaxImagePixels = 200000000;
// Bytes of memory that a photo open at full size takes per pixel: correcting a 24-megapixel photo peaks
// at some 16 bytes per pixel (the read, the pipeline's working copies, the encoder; 19 at 16 bits), and
// the window keeps the full-size original and corrected pictures beside it.
constexpr std::uint64_t kWorkingBytesPerPixel = 32;
// One photo may take at most half of the memory; the rest is for the system, other photos and programs.
constexpr std::uint64_t kMemoryBytesPerPixel = 2 * kWorkingBytesPerPixel;

// The memory this process may count on: the physical memory, or the limit of its control group where
// that is smaller; 0 when neither is known. Found once.
std::uint64_t machineMemoryBytes();
// The pixel limit for a machine or process with `memoryBytes` of memory (0: unknown, the fixed limit).
std::size_t pixelLimitForMemory(std::uint64_t memoryBytes);
// The pixel limit of this process: from the physical memory, or the memory of its control group where
// that is smaller; found once. Every decoder and every working image keeps within it.
std::size_t imagePixelLimit();

// A frame as a decoder hands it over: 8-bit sources in blue-green-red, 16-bit sources in red-green-blue,
// always 3 channels (a fourth is dropped), rows padded to 4 bytes. The block is large enough for the
// image in either orientation plus one row, so it can be turned upright in place.
struct DecodedImage {
  ImageBuffer image;
  ImageContainer container = ImageContainer::Unknown;
  ProfileBytes iccProfile;
  // JFIF density: unit 0 (aspect only), 1 (dots per inch) or 2 (dots per cm); 0 when absent.
  int densityUnit = 0;
  int densityX = 0;
  int densityY = 0;
  // The rows went through the decode's row work (DecodedRowsWork) as they were decoded.
  bool rowsWorked = false;
  // The pictures of a TIFF file, one a page (reduced-resolution previews not counted); only the first
  // page is decoded.
  int pages = 1;
  // Some pixel of a PNG or TIFF is not fully opaque (its alpha, dropped, or a PNG's transparent colour).
  bool transparent = false;
};

// Work on a frame's rows that a decoder may do while it still decodes the rows below (a large JPEG photo,
// decoded in bands at once): `start` is called once the header is read, with the frame's size and embedded
// profile known, and says whether there is work; `rows` then does rows [first, end) of the frame, from any
// thread, every row once, and `rowsWorked` is set. A decoder that does not do it leaves the work to the
// caller, after the decode.
struct DecodedRowsWork {
  std::function<bool(const DecodedImage &frame)> start;
  std::function<void(ImageBuffer &image, int first, int end)> rows;
};

// Sizes `image` as a working image of width x height at 8 or 16 bits per channel (3 channels) with a
// block for either orientation plus one row. False beyond maxPixels, beyond imagePixelLimit() whatever
// maxPixels says, or without memory. The block is zero-filled; with `pixelsOverwritten`, only the bytes
// outside the pixels (row padding, the block's tail) are, for a decoder that writes every pixel of every
// row, or fails and drops the image, before anything reads it.
bool allocateWorkingImage(ImageBuffer &image, int width, int height, int bitsPerChannel,
                          std::size_t maxPixels = kMaxImagePixels, bool pixelsOverwritten = false);

// The decoders read frame 0 of an image held in memory. Each returns false, with `error` set, on
// corrupt, truncated or refused input (grey, palette, CMYK, other depths) and never crashes.
bool decodeJpeg(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                std::string &error, const DecodedRowsWork *work = nullptr);
bool decodePng(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
               std::string &error);
bool decodeTiff(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                std::string &error);
// The same for a TIFF file open for reading, read piece by piece.
bool decodeTiffFile(int fd, std::uint64_t size, std::size_t maxPixels, DecodedImage &out, std::string &error);
bool decodeBmp(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
               std::string &error);
// Chooses the decoder by the data's signature; GIF and unknown formats are refused.
bool decodeImage(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                 std::string &error, const DecodedRowsWork *work = nullptr);
