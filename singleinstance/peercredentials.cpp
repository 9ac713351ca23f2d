/*
 * Asks the kernel for the user id of a socket's peer, and sets uid only after a full answer.
 */
#include "singleinstance/peercredentials.h"

#include <sys/socket.h>

bool PeerCredentials::userOf(qintptr socketDescriptor, uint *uid) {
  if (socketDescriptor < 0)
    return false;
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials)
    return false;
  *uid = credentials.uid;
  return true;
}
