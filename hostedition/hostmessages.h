#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What secondary starts send to the primary and what they hear back.
namespace HostMessages {

// Ends the export server.
inline const QByteArray quit = QByteArrayLiteral("quit");
inline const QString pathSeparator = QStringLiteral("::");
// More paths than this in one message are refused by the sender.
constexpr int maxPaths = 4096;
constexpr int sendTimeoutMs = 100;
constexpr int replyWriteTimeoutMs = 30000;
// How long a forwarding start waits for the reply while its connection stays open.
constexpr int replyWaitMs = 10 * 60 * 1000;
// Exit code of a forwarding start whose message could not be delivered or got no reply.
constexpr int noReplyExitCode = 3;
// A window primary's reply to photos sent while its apply runs: they are not opened.
constexpr int busyReply = 5;

// Every path followed by "::", in order.
QByteArray joinPaths(const QStringList &paths);
// The non-empty parts between "::"; at most maxPaths of them.
QStringList splitPaths(const QByteArray &message);
// The reply's number; 0 when it is not one.
int replyCode(const QByteArray &reply);

} // namespace HostMessages
