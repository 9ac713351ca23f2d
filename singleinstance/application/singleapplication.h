#pragma once

#include <QApplication>
#include <QByteArray>
#include <QLocalSocket>
#include <QString>

class SingleApplicationPrivate;

// The application object with one primary process per user and program; later processes are
// secondaries that can hand the primary messages and read its replies.
class SingleApplication : public QApplication {
  Q_OBJECT

public:
  enum Option { User = 1 };

  // The identity (organisation, name, version) must be set before. Ends the process with 1, after one
  // line on standard error, when the user has no private runtime folder, when the instance lock cannot be
  // created, or when the lock, the socket or the primary answering on it is not the user's own; without
  // allowSecondary a secondary ends with 0 at once.
  SingleApplication(int &argc, char **argv, bool allowSecondary, int options, int timeoutMs);
  ~SingleApplication() override;

  bool isPrimary() const;
  bool isSecondary() const;
  quint32 instanceId() const;
  bool sendMessage(const QByteArray &message, int timeoutMs);
  static bool writeReply(QLocalSocket *socket, const QByteArray &reply, int timeoutMs);
  // Why the last sendMessage failed, in one line.
  QString errorString() const;
  // The channel to the primary, for code that also runs before any application object of the windows.
  SingleApplicationPrivate &channel() const;

signals:
  void receivedMessage(quint32 instanceId, QByteArray message, QLocalSocket *socket);
  void connectionLost();

private:
  SingleApplicationPrivate *d = nullptr;
};
