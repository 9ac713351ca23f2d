#include "hostedition/exportserver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include "hostedition/hostmessages.h"
#include "hostedition/photocorrector.h"
#include "presets/preset.h"
#include "presets/presetusagesummary.h"
#include "singleinstance/singleapplication.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"

ExportServer::ExportServer(MVApp *tracker, UsageExporter *exporter, std::unique_ptr<PhotoCorrector> corrector,
                           float quality, QSharedPointer<Preset> preset, QObject *parent)
    : QObject(parent), m_tracker(tracker), m_exporter(exporter), m_corrector(std::move(corrector)),
      m_quality(quality), m_preset(std::move(preset)) {}

ExportServer::~ExportServer() = default;

void ExportServer::onMessage(quint32, const QByteArray &message, QLocalSocket *socket) {
  qDebug() << "message=" << message;
  if (m_quitting)
    return;
  if (message == HostMessages::quit) {
    m_quitting = true;
    m_tracker->Stop();
    m_exporter->exportToFile(m_tracker, true);
    m_corrector.reset();
    QCoreApplication::exit(0);
    return;
  }
  m_tracker->EventTrack("import", "image_opened", 1.0);
  const int result = m_corrector->correct(QString::fromUtf8(message), m_preset->params(), m_quality);
  const QString reply = QString::number(result, 10);
  m_tracker->EventTrack("export", "image_saved", presetUsageSummary(m_preset, false));
  qDebug() << "response" << reply;
  SingleApplication::writeReply(socket, reply.toUtf8(), HostMessages::replyWriteTimeoutMs);
}
