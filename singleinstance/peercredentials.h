#pragma once

#include <QtGlobal>

// Who is at the other end of a connected local socket, as the kernel saw it when it connected or listened.
class PeerCredentials {
public:
  // The peer's user id; false when the descriptor tells none.
  static bool userOf(qintptr socketDescriptor, uint *uid);
};
