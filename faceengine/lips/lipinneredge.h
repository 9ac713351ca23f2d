#pragma once

#include <cstdint>

#include "faceengine/lips/lipframe.h"
#include "faceengine/module/beautymodule.h"

// Where the lip runs of an open mouth meet the opening, the inner contours (a spline through three
// points and the corners) may cut across the teeth, most often towards the corners. The photo is
// sampled on the mask's grid; each lip's colour comes from its runs, the teeth's from the brighter half
// of the opening between the inner contours, and a run gives up the cells at its teeth side that look
// more like the teeth than like its lip (two or more in a row), so that no lip feature paints the teeth.
// Upper runs that lie mostly on the teeth (an upper lip stretched out of sight) are told from them by the
// lower lip's colour.

class LipInnerEdge {
public:
  LipInnerEdge(FaceAllocator *const *allocatorSlot, const BeautyImage *photo, const BeautyLipFrame &frame);
  ~LipInnerEdge();
  LipInnerEdge(const LipInnerEdge &) = delete;
  LipInnerEdge &operator=(const LipInnerEdge &) = delete;

  // Cross positions [from, to) of one line on a lip (0 upper, 1 lower), or in the opening. The lines are
  // learnt in two passes, each closed by endPass: the first gives the lips' colours and the opening's
  // mean luma, the second (openings only) the teeth's colour from the opening's brighter half.
  void learnLip(std::int32_t lip, std::int32_t line, std::int32_t from, std::int32_t to);
  void learnOpening(std::int32_t line, std::int32_t from, std::int32_t to);
  void endPass();
  // The sampling's status: -3 without memory, 97 or another error for a photo it cannot read.
  FaceEngineStatus status() const { return m_status; }
  // After both passes, the teeth-like cells at the teeth side of a run of the lip: from cell start,
  // stepping by step (+1 or -1), at most limit cells; 0 when fewer than two in a row, or when the photo
  // was not sampled or its teeth look too much like that lip (and like the other lip). Near a corner the
  // teeth often lie in shadow, too dark for that test: there a cell darker than the teeth, as pale as
  // they are and next to a teeth-like cell of a neighbouring line counts as teeth too.
  std::int32_t teethCells(std::int32_t lip, std::int32_t line, std::int32_t start, std::int32_t step,
                          std::int32_t limit, bool nearCorner = false) const;

private:
  bool sample(std::int32_t line, std::int32_t cross, std::int32_t &y, std::int32_t &c) const;
  bool looksLikeTeeth(int ref, std::int32_t line, std::int32_t cross) const;
  bool shadedTeeth(int ref, std::int32_t line, std::int32_t cross) const;

  FaceAllocator *m_allocator = nullptr;
  std::uint8_t *m_luma = nullptr;
  std::uint8_t *m_cr = nullptr;
  BeautyRect m_box{};
  std::int32_t m_vertical = 0;
  // Sums of each lip and of the opening (whole, then its brighter half), then the means (x16).
  std::int64_t m_lipY[2] = {}, m_lipC[2] = {}, m_lipCount[2] = {};
  std::int64_t m_openY = 0, m_openCount = 0;
  std::int64_t m_teethY = 0, m_teethC = 0, m_teethCount = 0;
  std::int32_t m_pass = 0;
  bool m_usable[2] = {};
  // The lip whose colour each lip's cells are told from the teeth by.
  int m_reference[2] = {0, 1};
  FaceEngineStatus m_status = FaceStatus_BadArgument;
};
