#include "faceengine/lips/lipinneredge.h"

#include "faceengine/analysis/mouthregion.h"
#include "faceengine/kit/faceallocator.h"

namespace {

// Least difference (x16) of the teeth from the lips: brighter by 20, less red by 4.
constexpr std::int64_t kBrighter = 20 * 16, kPaler = 4 * 16;

} // namespace

LipInnerEdge::LipInnerEdge(FaceAllocator *const *allocatorSlot, const BeautyImage *photo,
                           const BeautyLipFrame &frame)
    : m_box(frame.feather), m_vertical(frame.vertical) {
  if (!allocatorSlot || !*allocatorSlot || !photo || m_box.width <= 0 || m_box.height <= 0)
    return;
  m_allocator = *allocatorSlot;
  // The feather region on the mask's grid: sample (j, i) shows mask cell (x + j, y + i).
  const std::int32_t centre[2] = {m_box.x + m_box.width / 2, m_box.y + m_box.height / 2};
  const std::int32_t size[2] = {m_box.width, m_box.height};
  m_status = Beauty_AnalyseMouthRegion(allocatorSlot, photo, centre, size, 0, frame.scale, &m_luma, &m_cr);
  if (m_status != FaceStatus_Ok) {
    Beauty_Free(m_allocator, m_luma);
    Beauty_Free(m_allocator, m_cr);
    m_luma = m_cr = nullptr;
  }
}

LipInnerEdge::~LipInnerEdge() {
  if (m_allocator) {
    Beauty_Free(m_allocator, m_luma);
    Beauty_Free(m_allocator, m_cr);
  }
}

bool LipInnerEdge::sample(std::int32_t line, std::int32_t cross, std::int32_t &y, std::int32_t &c) const {
  if (!m_luma || !m_cr)
    return false;
  const std::int32_t j = (m_vertical ? cross : line) - m_box.x, i = (m_vertical ? line : cross) - m_box.y;
  if (j < 0 || i < 0 || j >= m_box.width || i >= m_box.height)
    return false;
  const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) * m_box.width + j;
  y = m_luma[k];
  c = m_cr[k];
  return true;
}

void LipInnerEdge::learnLip(std::int32_t lip, std::int32_t line, std::int32_t from, std::int32_t to) {
  for (std::int32_t k = from; m_pass == 0 && k < to; ++k) {
    std::int32_t y = 0, c = 0;
    if (sample(line, k, y, c))
      m_lipY[lip] += y, m_lipC[lip] += c, ++m_lipCount[lip];
  }
}

void LipInnerEdge::learnOpening(std::int32_t line, std::int32_t from, std::int32_t to) {
  for (std::int32_t k = from; k < to; ++k) {
    std::int32_t y = 0, c = 0;
    if (!sample(line, k, y, c))
      continue;
    if (m_pass == 0) {
      m_openY += y, ++m_openCount;
    } else if (m_pass == 1 && y * m_openCount >= m_openY) {
      m_teethY += y, m_teethC += c, ++m_teethCount;
    }
  }
}

void LipInnerEdge::endPass() {
  if (++m_pass != 2 || m_teethCount == 0)
    return;
  m_teethY = m_teethY * 16 / m_teethCount, m_teethC = m_teethC * 16 / m_teethCount;
  for (int lip = 0; lip < 2; ++lip) {
    if (m_lipCount[lip] == 0)
      continue;
    m_lipY[lip] = m_lipY[lip] * 16 / m_lipCount[lip], m_lipC[lip] = m_lipC[lip] * 16 / m_lipCount[lip];
    m_usable[lip] = m_teethY - m_lipY[lip] >= kBrighter && m_lipC[lip] - m_teethC >= kPaler;
  }
  // A smile may stretch the upper lip out of sight: its runs then lie on the teeth and learn their
  // colour. When the upper runs' mean looks like the teeth by the lower lip's colour, the upper cells
  // are told from the teeth by the lower lip's colour.
  if (!m_usable[0] && m_usable[1] && m_lipCount[0] > 0) {
    const std::int64_t dY = m_teethY - m_lipY[1], dC = m_teethC - m_lipC[1], norm = dY * dY + dC * dC;
    if (2 * ((m_lipY[0] - m_lipY[1]) * dY + (m_lipC[0] - m_lipC[1]) * dC) >= norm)
      m_reference[0] = 1;
  }
}

bool LipInnerEdge::looksLikeTeeth(int ref, std::int32_t line, std::int32_t cross) const {
  std::int32_t y = 0, c = 0;
  if (!sample(line, cross, y, c))
    return false;
  // Along the way from the lip's colour to the teeth's: a cell past the middle looks like the teeth.
  const std::int64_t dY = m_teethY - m_lipY[ref], dC = m_teethC - m_lipC[ref], norm = dY * dY + dC * dC;
  return 2 * ((y * 16 - m_lipY[ref]) * dY + (c * 16 - m_lipC[ref]) * dC) >= norm;
}

bool LipInnerEdge::shadedTeeth(int ref, std::int32_t line, std::int32_t cross) const {
  std::int32_t y = 0, c = 0;
  if (!sample(line, cross, y, c) || y * 16 >= m_teethY)
    return false;
  // As pale as the teeth (redness past the middle from the lip's to the teeth's), next to a cell of a
  // neighbouring line that looks like the teeth: a lip lit pale shows no such neighbour.
  const std::int64_t dC = m_teethC - m_lipC[ref];
  return 2 * (c * 16 - m_lipC[ref]) * dC >= dC * dC &&
         (looksLikeTeeth(ref, line - 1, cross) || looksLikeTeeth(ref, line + 1, cross));
}

std::int32_t LipInnerEdge::teethCells(std::int32_t lip, std::int32_t line, std::int32_t start,
                                      std::int32_t step, std::int32_t limit, bool nearCorner) const {
  const int ref = m_reference[lip];
  if (!m_usable[ref])
    return 0;
  std::int32_t n = 0;
  while (n < limit && (looksLikeTeeth(ref, line, start + n * step) ||
                       (nearCorner && shadedTeeth(ref, line, start + n * step))))
    ++n;
  return n >= 2 ? n : 0;
}
