#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the messages that any thread logs while it lives (every type, or only the one given) and puts
// the previous handler back at its end. Pool threads log too, so the list is only touched under a lock.
class MessageCollector {
public:
  explicit MessageCollector(int onlyType = -1) : m_onlyType(onlyType) {
    QMutexLocker lock(&mutex());
    s_current = this;
    m_previous = qInstallMessageHandler(&MessageCollector::collect);
  }
  ~MessageCollector() {
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&mutex());
    s_current = nullptr;
  }
  MessageCollector(const MessageCollector &) = delete;
  MessageCollector &operator=(const MessageCollector &) = delete;

  QStringList messages() const {
    QMutexLocker lock(&mutex());
    return m_messages;
  }

private:
  static void collect(QtMsgType type, const QMessageLogContext &, const QString &message) {
    QMutexLocker lock(&mutex());
    if (s_current != nullptr && (s_current->m_onlyType < 0 || s_current->m_onlyType == type))
      s_current->m_messages << message;
  }
  static QMutex &mutex() {
    static QMutex lock;
    return lock;
  }

  static inline MessageCollector *s_current = nullptr;
  const int m_onlyType;
  QtMessageHandler m_previous = nullptr;
  QStringList m_messages;
};
