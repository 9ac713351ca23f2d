/*
 * Forwards progress to an optional callback and closes itself at the first count that reaches the
 * total; later reports send nothing and answer true.
 */
#include "platform/pipeline/correctionrequest.h"

#include <utility>

CorrectionRequest::CorrectionRequest(std::unique_ptr<EngineParamStack> stack, VTLProgressCallback callback,
                                     void *context)
    : m_stack(std::move(stack)), m_callback(callback), m_context(context) {
  m_total = 10u * static_cast<unsigned>(m_stack->activeLayerCount());
}

bool CorrectionRequest::report(unsigned current) {
  if (m_finished)
    return true;
  // Set before the callback check, so a request without a callback also finishes.
  if (current >= m_total)
    m_finished = true;
  if (m_callback == nullptr)
    return false;
  return m_callback(current, m_total, m_context);
}

void CorrectionRequest::finish() {
  if (!m_finished)
    report(m_total + 1);
}
