#pragma once

#include <set>
#include <string>

class MVApp;

// Writes the stored usage events with a description of the machine and the application as one JSON file
// "<client id>_<ts>.json" in the export folder, then removes the exported sessions from the store.
class UsageExporter {
public:
  UsageExporter(std::string folder, std::string appName, std::string appVersion, std::string appBuild);

  // True when the file is in place. On any failure the events stay in the store for the next export.
  // Rows that are no readable event go out as null and, with removeExported, leave the store too.
  bool exportToFile(MVApp *tracker, bool removeExported);

  const std::set<std::string> &exportedSessions() const { return m_exportedSessions; }

private:
  bool exportEvents(MVApp &tracker, bool removeExported);

  std::string m_folder;
  std::string m_appName;
  std::string m_appVersion;
  std::string m_appBuild;
  std::set<std::string> m_exportedSessions;
};
