#include "panels/base/globaloperationsmanager.h"

GlobalOperationsManager::GlobalOperationsManager(QObject *parent) : QObject(parent) {}

void GlobalOperationsManager::pushHandler(Handler *handler) {
  if (handler == nullptr)
    return;
  if (!m_handlers.isEmpty() && m_handlers.last()->deactivate)
    m_handlers.last()->deactivate();
  m_handlers.append(handler);
}

void GlobalOperationsManager::removeHandler(Handler *handler) {
  const int index = m_handlers.lastIndexOf(handler);
  if (index < 0)
    return;
  const bool wasTop = index == m_handlers.size() - 1;
  m_handlers.removeAt(index);
  if (wasTop && !m_handlers.isEmpty() && m_handlers.last()->activate)
    m_handlers.last()->activate();
}

void GlobalOperationsManager::apply() {
  if (!m_handlers.isEmpty() && m_handlers.last()->apply)
    m_handlers.last()->apply();
}

void GlobalOperationsManager::cancel() {
  if (!m_handlers.isEmpty() && m_handlers.last()->cancel)
    m_handlers.last()->cancel();
}
