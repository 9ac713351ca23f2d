// Feeds arbitrary bytes, split into reads of sizes the input chooses, to the message framer, and every
// message it hands on to the host edition's path and reply parsers. A stream cut anywhere gives the
// same messages as the whole stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "hostedition/start/hostmessages.h"
#include "singleinstance/messageframer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1)
    return 0;
  // The first byte chooses the read size.
  const std::size_t chunk = 1 + data[0] % 64;
  const QByteArray stream(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
  MessageFramer whole;
  whole.append(stream);
  MessageFramer pieces;
  for (int at = 0; at < stream.size(); at += static_cast<int>(chunk))
    if (!pieces.append(stream.mid(at, static_cast<int>(chunk))))
      break;
  const QList<QByteArray> messages = whole.takeMessages();
  if (!whole.isBroken() && pieces.takeMessages() != messages)
    std::abort();
  for (const QByteArray &message : messages) {
    if (HostMessages::splitPaths(message).size() > HostMessages::maxPaths)
      std::abort();
    HostMessages::replyCode(message);
    MessageFramer::frame(message);
  }
  return 0;
}
