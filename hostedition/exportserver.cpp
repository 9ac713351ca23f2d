#include "hostedition/exportserver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include "hostedition/photocorrector.h"
#include "hostedition/start/hostmessages.h"
#include "platform/base/largeblock.h"
#include "platform/base/processmemory.h"
#include "presets/preset.h"
#include "presets/presetusagesummary.h"
#include "singleinstance/application/singleapplication.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"

namespace {

// Room for a 24-megapixel photo's working image, and never more than an eighth of the machine's memory.
constexpr std::size_t kKeptBlockBytes = std::size_t(256) << 20;
// A host hands a batch photo by photo, with its own work between them.
constexpr int kIdleReleaseMs = 30000;

std::size_t keptBlockBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return std::min(kKeptBlockBytes, static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) / 8);
}

} // namespace

ExportServer::ExportServer(MVApp *tracker, UsageExporter *exporter, std::unique_ptr<PhotoCorrector> corrector,
                           float quality, QSharedPointer<Preset> preset, QObject *parent)
    : QObject(parent), m_tracker(tracker), m_exporter(exporter), m_corrector(std::move(corrector)),
      m_quality(quality), m_preset(std::move(preset)) {
  keepOfferedLargeBlocks(keptBlockBytes());
  m_idle.setSingleShot(true);
  m_idle.setInterval(kIdleReleaseMs);
  connect(&m_idle, &QTimer::timeout, this, [] { returnFreedMemory(); });
}

ExportServer::~ExportServer() {
  keepOfferedLargeBlocks(0);
}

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
  bool wellFormed = false;
  const QStringList paths = HostMessages::splitPaths(message, &wellFormed);
  if (!wellFormed || paths.size() != 1) {
    refuse(socket, wellFormed ? QStringLiteral("a message to the export server names exactly one photo")
                              : QStringLiteral("the message is no path list"));
    return;
  }
  const QString &path = paths.first();
  m_tracker->EventTrack("import", "image_opened", 1.0);
  QString reason;
  const int result = m_corrector->correct(path, m_preset->params(), m_quality,
                                          QStringLiteral("VanteloTessaraLR"), QList<VTL_FACE>(), &reason);
  // The host waits for the reply, not for the usage store's disk writes: the event is stored once the
  // reply is out, still before the next message is read.
  if (result != 0) {
    refuse(socket, QStringLiteral("%1 not corrected: %2").arg(path, reason), result);
  } else {
    const QByteArray reply = HostMessages::reply(result);
    qDebug() << "response" << reply;
    SingleApplication::writeReply(socket, reply, HostMessages::replyWriteTimeoutMs);
  }
  m_tracker->EventTrack("export", "image_saved", presetUsageSummary(m_preset, false));
  m_idle.start();
}

void ExportServer::refuse(QLocalSocket *socket, const QString &reason, int code) {
  const QString line = HostMessages::oneLine(reason);
  qWarning() << "refused:" << line;
  // The host may watch the server's own output as well as the forwarding start's.
  std::fprintf(stderr, "VanteloTessaraLR: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  const QByteArray reply = HostMessages::reply(code, line);
  qDebug() << "response" << reply;
  SingleApplication::writeReply(socket, reply, HostMessages::replyWriteTimeoutMs);
}
