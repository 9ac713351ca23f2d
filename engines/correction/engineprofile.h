#pragma once

#include <array>
#include <cstdint>

#include "engines/common/valuehistogram.h"
#include "engines/api/vtlengineapi.h"

namespace vtlengine {

// What the analysis measured on its small copy; corrections of any size of the same photo decide
// tone and colour from these alone.
struct ProfileStats {
  Histogram luma;           // encoded luma
  Histogram maxChannel;     // encoded max(red, green, blue)
  Histogram minChannel;     // encoded min(red, green, blue)
  std::array<Histogram, 3> channels;  // encoded red, green and blue, each on its own
  double logKey = -3.0;     // mean log2 of linear luminance over the mid-tones
  float clippedFraction = 0.0f;  // share of the luminance in clipped channels
  std::array<float, 3> greyWorld{{1.0f, 1.0f, 1.0f}};   // mean linear colour of the mid-tones
  std::array<float, 3> whitePatch{{1.0f, 1.0f, 1.0f}};  // mean linear colour of the brightest unclipped
  bool whitePatchValid = false;
  // Counts of the mid-tone colours by log-chromaticity (log red/green, log blue/green), each axis
  // kChromaBins bins over -kChromaRange..kChromaRange: where the near-grey surfaces sit.
  static constexpr int kChromaBins = 32;
  static constexpr float kChromaRange = 1.0f;
  std::array<std::uint32_t, kChromaBins * kChromaBins> chroma{};
  // Mean log-chromaticity of the colours in each bin.
  std::array<float, kChromaBins * kChromaBins> chromaU{};
  std::array<float, kChromaBins * kChromaBins> chromaV{};
  // Grey pixels: where the three channels show the same local contrast in log light. A cast (a gain
  // per channel) leaves that contrast alone, so the same pixels are found with or without a cast,
  // and their colour is the illuminant's. By tonal band and greyness (0: equal contrasts): the count
  // and the mean log-chromaticity.
  static constexpr int kGreyBands = 3;
  static constexpr int kGreyBins = 16;
  static constexpr float kGreyRange = 0.5f;
  std::array<float, kGreyBands * kGreyBins> greyCount{};
  std::array<float, kGreyBands * kGreyBins> greyU{};
  std::array<float, kGreyBands * kGreyBins> greyV{};
  float texturedFraction = 0.0f;  // share of the pixels with enough contrast to be judged
  float channelNoise = 0.0f;  // log light that each channel departs from its neighbours on its own
  // The grey pixels (greyness below kGreyCut) by log-chromaticity, as `chroma` above.
  static constexpr float kGreyCut = 0.12f;
  std::array<std::uint32_t, kChromaBins * kChromaBins> greyChroma{};
  std::array<float, kChromaBins * kChromaBins> greyChromaU{};
  std::array<float, kChromaBins * kChromaBins> greyChromaV{};
  // The same by tonal band (shadows, mid-tones, highlights), band after band.
  std::array<std::uint32_t, kGreyBands * kChromaBins * kChromaBins> greyBandChroma{};
  std::array<float, kGreyBands * kChromaBins * kChromaBins> greyBandChromaU{};
  std::array<float, kGreyBands * kChromaBins * kChromaBins> greyBandChromaV{};
  float skinFraction = 0.0f;
  // How far the strongest edges spread: their gradient on a half-size copy over their gradient here.
  // About 1 where they are crisp, towards 2 where they are soft.
  float edgeSpread = 1.0f;
  // The spread (encoded luma) of the noise, read where the picture is quietest.
  float lumaNoise = 0.0f;
  // How the tones run into white: the mean step of encoded luma to the next pixel right and below over
  // the colours just short of clipping (strongest channel 0.9..0.985), or -1 when too few are there to
  // tell. A glow or a defocused bright background runs smoothly into white.
  float brightStep = -1.0f;
  // The mean saturation ((max - min) / max, encoded) of the unclipped colours of the mid-tones (luma
  // 0.4..0.6) and of the bright tones (luma 0.8..0.95), or -1 where too few are there.
  float midSaturation = -1.0f;
  float brightSaturation = -1.0f;
  bool faceKeyValid = false;
  double faceLogKey = -3.0;  // mean log2 luminance inside the faces
  float faceCoverage = 0.0f;
  // The share of the faces' central parts with the colour of skin, of any complexion and under a mild
  // light: a face found on fur, foliage or a wing has little of it.
  float faceSkin = 0.0f;
  // The brightest tones of the faces' central parts: the strongest channel (encoded) below which 98 % of
  // a face's pixels lie, of the middle face. A face lit well stays short of white; a push past white
  // clips its highlights as well.
  float faceTop = 0.0f;
  // The share of the middle face's central parts whose strongest channel is at white: skin lit well keeps
  // short of white over most of a face.
  float faceClipped = 0.0f;
  // The largest share at white of any part (a cell of a 4 x 4 grid over the central parts) of any face:
  // sunlit skin reaches white only in specks, a face pushed past white is white whole where it is lit.
  float faceWhitePatch = 0.0f;
  // The median log-chromaticity (log red/green, log blue/green) of the faces' central parts, over their
  // unclipped tones bright enough to show a colour; with faceKeyValid.
  float faceU = 0.0f;
  float faceV = 0.0f;
};

constexpr int kMaxProfileFaces = 16;

// The tone statistics of the analysis copy as the cast removal leaves it when it takes the whole of the
// estimated cast back: a per-channel gain moves the channels' tops, what they clip and the colour of the
// skin, so the tone decisions read them after it. Not valid where no tint mode would take anything back;
// the tone decisions read only the fields the cast moves (see statsAfterCastRemoval).
struct CastBackStats {
  bool valid = false;
  ProfileStats tones;
};

// The profile handed out by VTL_Calc; the public header comes first.
struct EngineProfile {
  VTL_PROFILE_HEADER header{};
  ProfileStats stats;
  int faceCount = 0;
  std::array<VTL_FAE_FACE, kMaxProfileFaces> faces{};
  CastBackStats castBack;
};

// The profile behind a public pointer, or null when it is not one of ours.
const EngineProfile *profileFrom(const VTL_PROFILE_HEADER *header);

} // namespace vtlengine
