#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The host-launched edition's identity, which names its settings, folders and single-instance channel.
namespace HostIdentity {

inline const char *const version = "3.7.0.1555";
// A start holds the start-up lock until its server listens or its window shows.
constexpr int startupLockWaitMs = 30000;

void apply();
QString startupLockName();
// One line on standard error.
void say(const QString &text);

} // namespace HostIdentity

// The edition's command line: a list file, a preset, a quality, the end of a session, and photos.
class HostCommandLine {
public:
  HostCommandLine();

  // False, with errorText(), for an option the edition does not know or one without its value.
  bool parse(const QStringList &arguments);
  QString errorText() const { return m_parser.errorText(); }

  bool hasList() const { return m_parser.isSet(m_list); }
  QString list() const { return m_parser.value(m_list); }
  bool hasPreset() const { return m_parser.isSet(m_preset); }
  QString preset() const { return m_parser.value(m_preset); }
  bool hasQuality() const { return m_parser.isSet(m_quality); }
  QString quality() const { return m_parser.value(m_quality); }
  bool endsSession() const { return m_parser.isSet(m_end); }
  // The photos, made absolute: the running instance has a working folder of its own.
  QStringList photos() const;

  bool startsExportServer() const { return hasPreset() && hasQuality(); }
  // A start that, when an instance runs already, only hands it its photos and waits for the reply.
  bool handsOverPhotos() const;
  // Whether the running instance's reply is logged (a single photo, as the host hands them).
  bool logsReply() const { return m_parser.positionalArguments().size() == 1; }

private:
  QCommandLineParser m_parser;
  QCommandLineOption m_list;
  QCommandLineOption m_preset;
  QCommandLineOption m_quality;
  QCommandLineOption m_end;
};
