#include "panels/base/globaloperationsmanager.h"

namespace {

// A copy, because a callback may remove (and its owner delete) the record it belongs to.
void run(std::function<void()> callback) {
  if (callback)
    callback();
}

} // namespace

GlobalOperationsManager::GlobalOperationsManager(QObject *parent) : QObject(parent) {}

void GlobalOperationsManager::pushHandler(GlobalOperationHandler *handler) {
  if (handler == nullptr)
    return;
  if (!m_handlers.isEmpty() && m_handlers.last() == handler)
    return;
  // Taken out silently first, so that a later removal leaves no stale copy behind.
  m_handlers.removeAll(handler);
  if (!m_handlers.isEmpty())
    run(m_handlers.last()->deactivate);
  m_handlers.append(handler);
}

void GlobalOperationsManager::removeHandler(GlobalOperationHandler *handler) {
  const int index = m_handlers.indexOf(handler);
  if (index < 0)
    return;
  const bool wasTop = index == m_handlers.size() - 1;
  m_handlers.removeAll(handler);
  if (wasTop && !m_handlers.isEmpty())
    run(m_handlers.last()->activate);
}

bool GlobalOperationsManager::contains(const GlobalOperationHandler *handler) const {
  return m_handlers.contains(const_cast<GlobalOperationHandler *>(handler));
}

void GlobalOperationsManager::apply() {
  if (!m_handlers.isEmpty())
    run(m_handlers.last()->apply);
}

void GlobalOperationsManager::cancel() {
  if (!m_handlers.isEmpty())
    run(m_handlers.last()->cancel);
}
