/*
 * Cuts a byte stream into messages by the length in front of each. Complete payloads move from
 * m_buffer to m_ready, where they wait to be taken; an oversized length ends the stream for good.
 */
#include "singleinstance/messageframer.h"

#include <QtEndian>

QByteArray MessageFramer::frame(const QByteArray &payload) {
  if (payload.size() > maxPayloadBytes)
    return QByteArray();
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(payload.size()), reinterpret_cast<uchar *>(out.data()));
  out.append(payload);
  return out;
}

bool MessageFramer::append(const QByteArray &bytes) {
  if (m_broken)
    return false;
  m_buffer.append(bytes);
  while (m_buffer.size() >= 4) {
    const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(m_buffer.constData()));
    if (length > static_cast<quint32>(maxPayloadBytes)) {
      m_broken = true;
      m_buffer.clear();
      return false;
    }
    // A 5-byte payload needs 9 bytes here; with 7 the loop stops until more arrive.
    if (static_cast<quint32>(m_buffer.size()) < 4 + length)
      break;
    m_ready.append(m_buffer.mid(4, static_cast<int>(length)));
    m_buffer.remove(0, 4 + static_cast<int>(length));
  }
  return true;
}

QList<QByteArray> MessageFramer::takeMessages() {
  QList<QByteArray> out;
  out.swap(m_ready);
  return out;
}
