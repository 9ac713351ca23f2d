#include "usage/usageexporter.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <utility>

#include <unistd.h>

#include <json/json.h>

#include "usage/mvapp.h"
#include "usage/usagedebug.h"

namespace {

Json::Value systemInfoJson(const SystemInfo &info, const std::string &clientId, const std::string &appName,
                           const std::string &appVersion, const std::string &appBuild) {
  Json::Value sysInfo(Json::objectValue);
  sysInfo["AppBuild"] = appBuild;
  sysInfo["AppName"] = appName;
  sysInfo["AppVersion"] = appVersion;
  sysInfo["ClientID"] = clientId;
  sysInfo["CpuBits"] = info.cpuBits;
  sysInfo["CpuCount"] = info.cpuCount;
  sysInfo["CpuName"] = info.cpuName;
  sysInfo["CpuVendor"] = info.cpuVendor;
  Json::Value displays(Json::arrayValue);
  for (const DisplayGeometry &display : info.displays) {
    Json::Value geometry(Json::objectValue);
    geometry["Height"] = display.height;
    geometry["Width"] = display.width;
    displays.append(geometry);
  }
  sysInfo["DisplayGeometries"] = displays;
  sysInfo["LocaleCountry"] = info.localeCountry;
  sysInfo["LocaleLanguage"] = info.localeLanguage;
  sysInfo["OsBits"] = info.osBits;
  sysInfo["OsName"] = info.osName;
  sysInfo["OsVersion"] = info.osVersion;
  sysInfo["RamTotal"] = Json::Value::UInt64(info.ramTotal);
  sysInfo["ts"] = std::to_string(info.ts);
  return sysInfo;
}

// The whole text reaches the disk before the caller gives the file its final name.
bool writeWholeFile(const std::string &path, const std::string &text) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  ok = fsync(fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok)
    std::remove(path.c_str());
  return ok;
}

// Event records are flat objects; a row nested deeper than this is not one of ours, and jsoncpp would
// throw on a row nested beyond its own limit.
constexpr int kMaxEventDepth = 16;

// The event record of one stored row, or null when the text is no readable JSON.
Json::Value parseEvent(Json::CharReader &reader, const std::string &text) {
  Json::Value event;
  std::string errors;
  try {
    if (reader.parse(text.data(), text.data() + text.size(), &event, &errors))
      return event;
  } catch (const std::exception &error) {
    errors = error.what();
  }
  UsageDebug::line("exportToFile", "Unreadable event", errors);
  return Json::Value();
}

} // namespace

UsageExporter::UsageExporter(std::string folder, std::string appName, std::string appVersion,
                             std::string appBuild)
    : m_folder(std::move(folder)), m_appName(std::move(appName)), m_appVersion(std::move(appVersion)),
      m_appBuild(std::move(appBuild)) {}

bool UsageExporter::exportToFile(MVApp *tracker, bool removeExported) {
  m_exportedSessions.clear();
  if (!tracker)
    return false;
  // Shut-down runs this: nothing may escape from it.
  try {
    return exportEvents(*tracker, removeExported);
  } catch (const std::exception &error) {
    UsageDebug::line("exportToFile", "Export failed", error.what());
    return false;
  }
}

bool UsageExporter::exportEvents(MVApp &tracker, bool removeExported) {
  // The client identifier names the file; one of any other form could point outside the folder.
  if (!MVApp::isIdentifier(tracker.clientId())) {
    UsageDebug::line("exportToFile", "Malformed client id", tracker.clientId());
    return false;
  }

  SystemInfo &info = tracker.systemInfo();
  info.gather();
  Json::Value document(Json::objectValue);
  document["SysInfo"] = systemInfoJson(info, tracker.clientId(), m_appName, m_appVersion, m_appBuild);

  Json::Value events(Json::arrayValue);
  Json::CharReaderBuilder readerBuilder;
  readerBuilder["stackLimit"] = kMaxEventDepth;
  const std::unique_ptr<Json::CharReader> reader(readerBuilder.newCharReader());
  std::set<std::string> unreadable;
  for (const std::string &text : tracker.persister().allEventData()) {
    const Json::Value event = parseEvent(*reader, text);
    if (event.isNull())
      unreadable.insert(text);
    std::string session;
    if (event.isObject()) {
      const Json::Value id = event.get("sessionID", Json::Value());
      if (id.isString())
        session = id.asString();
    }
    m_exportedSessions.insert(session);
    events.append(event);
  }
  document["Events"] = events;

  std::string name = tracker.clientId() + "_" + std::to_string(info.ts) + ".json";
  if (!m_folder.empty())
    name = m_folder + (m_folder.back() == '/' ? "" : "/") + name;
  const std::string temporary = name + ".tmp";

  Json::StreamWriterBuilder writer;
  writer["indentation"] = "   ";
  writer["emitUTF8"] = true;
  const std::string text = Json::writeString(writer, document) + "\n";
  if (!writeWholeFile(temporary, text)) {
    UsageDebug::line("exportToFile", "Cannot write export file", temporary);
    return false;
  }
  if (std::rename(temporary.c_str(), name.c_str()) != 0) {
    UsageDebug::line("exportToFile", "Cannot rename export file", temporary);
    return false;
  }

  if (removeExported) {
    for (const std::string &session : m_exportedSessions)
      tracker.persister().removeSession(session);
    // Rows that name no readable session would otherwise go out again with every export.
    for (const std::string &row : unreadable)
      tracker.persister().removeEventData(row);
  }
  return true;
}
