#pragma once

#include <QByteArray>
#include <QList>

// Length-prefixed messages on a stream: a 4-byte big-endian payload length, then the payload.
// Bytes are collected until a frame is complete, so a message split over several reads is handed on
// once and whole; a length above the cap marks the stream as broken.
class MessageFramer {
public:
  static constexpr int maxPayloadBytes = 1 << 20;

  // The framed form of a payload; empty when the payload is above the cap.
  static QByteArray frame(const QByteArray &payload);

  // Appends received bytes; false once the stream announced an oversized frame.
  bool append(const QByteArray &bytes);
  // The complete payloads received so far, in order, removed from the buffer.
  QList<QByteArray> takeMessages();
  bool isBroken() const { return m_broken; }
  bool hasPartialFrame() const { return !m_buffer.isEmpty(); }

private:
  QByteArray m_buffer;
  QList<QByteArray> m_ready;
  bool m_broken = false;
};
