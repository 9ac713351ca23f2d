#pragma once

#include <QByteArray>

class SingleApplicationPrivate;
class StartupLock;

// Hands the message to the running instance over a secondary's channel, releases the start-up lock and
// waits in the event loop for the reply: the start's exit code (HostMessages::noReplyExitCode when the
// message could not be delivered or no reply came).
int forwardToRunningInstance(SingleApplicationPrivate &channel, StartupLock &lock, const QByteArray &message,
                             bool logReply);

// A host starts the program once per photo it hands over. Once the reply is in, such a start has nothing
// left to keep: the log closes after every line and the lock is released, and a teardown would only
// cost time.
[[noreturn]] void leaveWithoutTeardown(int code);
