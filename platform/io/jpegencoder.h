#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/pixelview.h"
#include "platform/colour/colourprofile.h"

class ColourTransform;

// How a JPEG is encoded.
struct JpegEncodeSettings {
  int quality = 93;                         // libjpeg quality 1..100
  int density = 72;                         // JFIF density in dots per inch; 0 writes no JFIF header
  const ProfileBytes *iccProfile = nullptr; // embedded in APP2 segments when not empty
  // Applied to each row on its way into the encoder, so that no converted copy of the image is needed.
  const ColourTransform *transform = nullptr;
  // Given each row of the image, before the transform, as the encoder takes it: from the threads that
  // encode the bands, so rows come in any order and several at once.
  std::function<void(int y, const std::uint8_t *row)> rowTaken;
  // Returning true makes the encoding of that band of a photo encoded in bands fail (tests only).
  std::function<bool(int band)> failBand;
};

// An encoded JPEG as the parts it was made of: `head`, then the `tail` spans in order, are the file. The
// head holds at least everything up to the first scan's data; the spans point into blocks it owns, so
// it is moved, never copied.
struct EncodedJpeg {
  struct Span {
    const std::uint8_t *data;
    std::size_t size;
  };
  EncodedJpeg() = default;
  EncodedJpeg(EncodedJpeg &&) = default;
  EncodedJpeg &operator=(EncodedJpeg &&) = default;
  EncodedJpeg(const EncodedJpeg &) = delete;
  EncodedJpeg &operator=(const EncodedJpeg &) = delete;

  std::vector<std::uint8_t> head;
  std::vector<Span> tail;
  std::vector<std::vector<std::uint8_t>> blocks;
  std::vector<std::uint8_t> markers;
};

// Quality 0..1 of the save options turned into libjpeg's 1..100.
int jpegQualityPercent(float quality);

// Encodes a working image (8-bit blue-green-red; 16-bit red-green-blue is reduced to 8 bits) as a
// baseline JPEG file. False, with a reason, when the file cannot be written.
bool writeJpegFile(const std::string &path, const PixelView &image, const JpegEncodeSettings &settings,
                   std::string *error = nullptr);
// The same as its parts, so that it reaches a file without being copied into one block first.
bool encodeJpegParts(const PixelView &image, const JpegEncodeSettings &settings, EncodedJpeg &out,
                     std::string *error = nullptr);
// The same into memory.
bool encodeJpegToMemory(const PixelView &image, const JpegEncodeSettings &settings,
                        std::vector<std::uint8_t> &out, std::string *error = nullptr);
