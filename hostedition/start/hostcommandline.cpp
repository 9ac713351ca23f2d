/*
 * Sets the application's identity and reads the host's options through one QCommandLineParser. The
 * constructor registers the options, parse() fills the parser, and the queries answer from its
 * last result, so they mean nothing before parse() has run.
 */
#include "hostedition/start/hostcommandline.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>

#include "hostedition/start/hostmessages.h"

namespace HostIdentity {

void apply() {
  // A QSettings made without arguments takes its location from these names, so they must be set
  // first.
  QCoreApplication::setOrganizationName(QStringLiteral("Morvask"));
  QCoreApplication::setApplicationName(QStringLiteral("Vantelo Tessara LR v3"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
}

QString startupLockName() {
  return QStringLiteral("VanteloTessaraStartup.lock");
}

void say(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace HostIdentity

HostCommandLine::HostCommandLine()
    : m_list(QStringLiteral("l"), QStringLiteral("File with list of files"), QStringLiteral("nothing"),
             QString()),
      m_preset(QStringLiteral("p"), QStringLiteral("Preset name"), QStringLiteral("preset"), QString()),
      m_quality(QStringLiteral("q"), QStringLiteral("JPEG quality"), QStringLiteral("quality"), QString()),
      m_end(QStringLiteral("s"), QStringLiteral("End session")) {
  m_parser.addOption(m_list);
  m_parser.addOption(m_preset);
  m_parser.addOption(m_quality);
  m_parser.addOption(m_end);
}

bool HostCommandLine::parse(const QStringList &arguments) {
  // Unlike process(), this neither prints nor exits on a bad option; the caller decides.
  return m_parser.parse(arguments);
}

QStringList HostCommandLine::photos() const {
  QStringList absolute;
  for (const QString &path : m_parser.positionalArguments())
    absolute.append(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
  return absolute;
}

bool HostCommandLine::handsOverPhotos() const {
  if (startsExportServer() || endsSession())
    return false;
  const int count = m_parser.positionalArguments().size();
  // One photo qualifies with or without a list; 2 to 4096 qualify only without one; 0 or 4097 do
  // not.
  return count == 1 || (!hasList() && count > 1 && count <= HostMessages::maxPaths);
}
