#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What secondary starts send to the primary and what they hear back.
namespace HostMessages {

// Ends the export server.
inline const QByteArray quit = QByteArrayLiteral("quit");
// Opens a path list: "paths\n", then for every path its UTF-8 byte count in decimal, "\n" and the bytes.
// Lengths instead of a separator, so that no byte a file name may hold (":", "::", newlines) is taken
// for the end of a path.
inline const QByteArray pathsHeader = QByteArrayLiteral("paths\n");
// More paths than this in one message are refused by the sender.
constexpr int maxPaths = 4096;
constexpr int sendTimeoutMs = 100;
constexpr int replyWriteTimeoutMs = 30000;
// How long a forwarding start waits for the reply while its connection stays open.
constexpr int replyWaitMs = 10 * 60 * 1000;
// Exit code of a forwarding start whose message could not be delivered or got no reply.
constexpr int noReplyExitCode = 3;
// A window primary's reply to a message that is no path list: nothing is opened.
constexpr int unreadableReply = 6;
// A window primary's reply to photos sent while its apply runs: they are not opened.
constexpr int busyReply = 5;

// The path list message of the paths, in order.
QByteArray joinPaths(const QStringList &paths);
// The non-empty paths of a path list message. A message that is no whole, well-formed path list, holds a
// path with a NUL byte or more than maxPaths paths, gives none and sets *ok (when given) to false.
QStringList splitPaths(const QByteArray &message, bool *ok = nullptr);

// A reply: the result in decimal, and for a refusal "\n" and its reason on one line.
QByteArray reply(int code, const QString &reason = QString());
// The reply's number; 0 when it is not one.
int replyCode(const QByteArray &reply);
// The reason after the number; empty when there is none.
QString replyReason(const QByteArray &reply);
// The text with line breaks and other control characters written as escapes, so that it is one line.
QString oneLine(const QString &text);

} // namespace HostMessages
