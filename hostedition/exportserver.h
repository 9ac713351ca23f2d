#pragma once

#include <memory>

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

class MVApp;
class PhotoCorrector;
class Preset;
class UsageExporter;

// The export server's message handler: every message is a path list of one photo, corrected in place with
// the start preset and quality and answered with the correction's result (with its reason on failure);
// "quit" ends the usage session, exports it and ends the event loop with 0. Between the photos of a batch
// the server keeps what a photo freed for the next one.
class ExportServer : public QObject {
  Q_OBJECT

public:
  ExportServer(MVApp *tracker, UsageExporter *exporter, std::unique_ptr<PhotoCorrector> corrector,
               float quality, QSharedPointer<Preset> preset, QObject *parent = nullptr);
  ~ExportServer() override;

public slots:
  void onMessage(quint32 instanceId, const QByteArray &message, QLocalSocket *socket);

private:
  // Answers the failure code with its reason, which also goes to standard error.
  void refuse(QLocalSocket *socket, const QString &reason, int code = -1);

  MVApp *m_tracker;
  UsageExporter *m_exporter;
  std::unique_ptr<PhotoCorrector> m_corrector;
  float m_quality;
  QSharedPointer<Preset> m_preset;
  bool m_quitting = false;
  // Started after each photo: a server left idle gives back the image it kept for the next photo.
  QTimer m_idle;
};
