/*
 * Runs the usage export from end to end: a tracker writes events to the SQLite store, an exporter
 * turns the stored rows into a JSON file, and the tests read back both the file and what is left
 * in the store. Some tests put rows into the database by hand before the tracker opens it, to
 * stand for earlier runs or damaged data. The export folder and the database belong to the
 * fixture.
 */
#include <algorithm>
#include <filesystem>
#include <regex>

#include "tests/usage/usagefixture.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"

namespace {

// Adds an export folder to the usage fixture. SetUp creates it before each test, because the
// helpers list it and the exporters write into it.
class ExportTest : public UsageFixture {
protected:
  std::string folder() const { return m_root.file("apptrack"); }

  void SetUp() override { std::filesystem::create_directory(folder()); }

  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }

  Json::Value exportedDocument() const {
    const std::vector<std::string> names = folderEntries();
    // ASSERT macros need a function returning void, so the count is only expected here and the
    // empty case returns a null value before front() is reached.
    EXPECT_EQ(names.size(), 1u);
    if (names.empty())
      return Json::Value();
    const std::vector<unsigned char> bytes = readFileBytes(folder() + "/" + names.front());
    return parse(std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(ExportTest, AQuietRunExportsItsStartAndStopAndEmptiesTheStore) {
  MVApp tracker(databasePath());
  tracker.Start();
  tracker.Stop();
  // The folder is given with a trailing slash here and without one in the other tests; both forms
  // have to lead to the same place.
  UsageExporter exporter(folder() + "/", "Vantelo Tessara", "3.7.0.1609", "v3");
  ASSERT_TRUE(exporter.exportToFile(&tracker, true));

  const std::vector<std::string> names = folderEntries();
  ASSERT_EQ(names.size(), 1u);
  std::smatch match;
  // The name is 36 characters of client identifier, an underscore and a 19-digit time stamp. Both
  // groups are compared below with the tracker and with the document's own contents.
  ASSERT_TRUE(std::regex_match(names[0], match, std::regex("^(.{36})_([0-9]{19})\\.json$"))) << names[0];
  EXPECT_EQ(match[1].str(), tracker.clientId());

  const Json::Value document = exportedDocument();
  const std::vector<std::string> members = document.getMemberNames();
  EXPECT_EQ(members, (std::vector<std::string>{"Events", "SysInfo"}));
  const Json::Value &events = document["Events"];
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"].asString(), "session_start");
  EXPECT_EQ(events[1]["name"].asString(), "session_stop");
  EXPECT_EQ(events[1]["sessionID"].asString(), tracker.sessionId());

  const Json::Value &sysInfo = document["SysInfo"];
  // File name and document must carry the same time stamp, so it has to be taken once for both.
  EXPECT_EQ(sysInfo["ts"].asString(), match[2].str());
  EXPECT_EQ(sysInfo["ClientID"].asString(), tracker.clientId());
  EXPECT_EQ(sysInfo["AppName"].asString(), "Vantelo Tessara");
  EXPECT_EQ(sysInfo["AppVersion"].asString(), "3.7.0.1609");
  EXPECT_EQ(sysInfo["AppBuild"].asString(), "v3");
  for (const char *integer : {"CpuBits", "CpuCount", "OsBits", "RamTotal"})
    EXPECT_TRUE(sysInfo[integer].isIntegral()) << integer;
  for (const char *text :
       {"CpuName", "CpuVendor", "LocaleCountry", "LocaleLanguage", "OsName", "OsVersion", "ts"})
    EXPECT_TRUE(sysInfo[text].isString()) << text;
  EXPECT_TRUE(sysInfo["DisplayGeometries"].isArray());
  // The total closes the list: 4 names given above, 4 integers, 7 texts including ts, and the
  // display array make 16. A key added to the export fails here until it is checked too.
  EXPECT_EQ(sysInfo.getMemberNames().size(), 16u);

  // Removal was asked for, so the store must be empty, seen both through the database file and
  // through the tracker's own connection.
  EXPECT_TRUE(storedSessions().empty());
  EXPECT_EQ(tracker.persister().count(), 0);
}

TEST_F(ExportTest, SessionsLeftByAnEarlierRunGoOutInTheSameFile) {
  std::string crashed;
  {
    // This run ends without Stop, as a crash would leave it: its two rows stay in the store with
    // no session_stop. The scope closes it before the next tracker opens the same database.
    MVApp earlier(databasePath());
    earlier.Start();
    earlier.EventTrack("file", "open", 3.0);
    crashed = earlier.sessionId();
  }
  MVApp tracker(databasePath());
  tracker.Start();
  tracker.Stop();
  UsageExporter exporter(folder(), "Vantelo Tessara", "3.7.0.1609", "v3");
  ASSERT_TRUE(exporter.exportToFile(&tracker, true));

  const Json::Value events = exportedDocument()["Events"];
  // Two rows of the earlier run and two of this one, in the order they were stored, so the older
  // session comes first.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["sessionID"].asString(), crashed);
  EXPECT_EQ(events[3]["sessionID"].asString(), tracker.sessionId());
  EXPECT_EQ(exporter.exportedSessions(), (std::set<std::string>{crashed, tracker.sessionId()}));
  EXPECT_TRUE(storedSessions().empty());
}

TEST_F(ExportTest, WithoutRemovalTheRowsStay) {
  MVApp tracker(databasePath());
  tracker.Start();
  // Without a Stop the store holds just the session_start row, which is the one row that has to
  // survive the export.
  UsageExporter exporter(folder(), "Vantelo Tessara LR", "3.7.0.1609", "v3");
  ASSERT_TRUE(exporter.exportToFile(&tracker, false));
  EXPECT_EQ(storedSessions().size(), 1u);
  EXPECT_EQ(exportedDocument()["SysInfo"]["AppName"].asString(), "Vantelo Tessara LR");
}

TEST_F(ExportTest, AnUnreadableEventGoesOutAsNull) {
  // The row added by hand needs the metrics table, so the prefill has to come first. It also puts
  // a readable row in front of the broken one.
  prefill({{"old", 1}});
  sqlite3 *database = nullptr;
  ASSERT_EQ(sqlite3_open(databasePath().c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database, "INSERT INTO metrics (session_id, eventdata) VALUES ('bad', '{not json');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(database);

  MVApp tracker(databasePath());
  // Stop without Start still stores its event, which gives the third row after the old and the bad
  // one.
  tracker.Stop();
  UsageExporter exporter(folder(), "Vantelo Tessara", "3.7.0.1609", "v3");
  ASSERT_TRUE(exporter.exportToFile(&tracker, true));
  const Json::Value events = exportedDocument()["Events"];
  // The broken row keeps its place as null instead of being dropped, so the readable events on
  // both sides show that one bad row does not end the export.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["sessionID"].asString(), "old");
  EXPECT_TRUE(events[1].isNull());
  EXPECT_EQ(events[2]["name"].asString(), "session_stop");
  // The unreadable row goes too: it would otherwise go out as null with every later export.
  EXPECT_TRUE(storedSessions().empty());
}

TEST_F(ExportTest, ADeeplyNestedRowIsExportedAsNullAndRemoved) {
  prefill({{"old", 1}});
  {
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &database), SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "INSERT INTO metrics (session_id, eventdata) VALUES ('deep', ?);",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    // The brackets balance, so this is well-formed JSON of 1001 nested arrays; only its depth can
    // make it unreadable.
    const std::string nested = std::string(1001, '[') + std::string(1001, ']');
    sqlite3_bind_text(insert, 1, nested.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(database);
  }
  MVApp tracker(databasePath());
  tracker.Stop();
  UsageExporter exporter(folder(), "Vantelo Tessara", "3.7.0.1609", "v3");
  // Capturing starts after the tracker has done its work, so the message looked for can only come
  // from the export.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(exporter.exportToFile(&tracker, true));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unreadable event"), std::string::npos);
  const Json::Value events = exportedDocument()["Events"];
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[1].isNull());
  EXPECT_TRUE(storedSessions().empty());
}

TEST_F(ExportTest, AStoredClientIdThatIsNoIdentifierIsReplacedAndNamesNoPath) {
  // The export folder sits two levels down, so "../../x" would land beside the test's own folder.
  const std::string nested = folder() + "/a/b";
  std::filesystem::create_directories(nested);
  // A path, an empty text, and a text of the right length, 36 characters, but in capitals and
  // without dashes: a check of the length alone would let the last one through.
  for (const char *stored : {"../../x", "", "0123456789ABCDEF0123456789ABCDEF0123"}) {
    SCOPED_TRACE(stored);
    prefill({});
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &database), SQLITE_OK);
    sqlite3_stmt *set = nullptr;
    // The fixed id 1 replaces the stored row, so each round overwrites the identifier that the
    // round before left behind.
    ASSERT_EQ(sqlite3_prepare_v2(database, "INSERT OR REPLACE INTO config (id, client_id) VALUES (1,?);", -1,
                                 &set, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(set, 1, stored, -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(set), SQLITE_DONE);
    sqlite3_finalize(set);
    sqlite3_close(database);

    // Declared outside the scope so that the first tracker is gone before the second one opens the
    // database and has to read the identifier back from it.
    std::string client;
    {
      MVApp tracker(databasePath());
      client = tracker.clientId();
      EXPECT_TRUE(MVApp::isIdentifier(client)) << client;
      tracker.Stop();
      UsageExporter exporter(nested, "Vantelo Tessara", "3.7.0.1609", "v3");
      ASSERT_TRUE(exporter.exportToFile(&tracker, true));
    }
    MVApp again(databasePath());
    EXPECT_EQ(again.clientId(), client) << "the fresh identifier is stored";
  }
  // The search covers the whole temporary root and not only the export folder, so a file that
  // climbed out through "../" is found as well.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(m_root.path())) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      EXPECT_EQ(entry.path().parent_path(), std::filesystem::path(nested)) << entry.path();
    }
  }
}

TEST_F(ExportTest, AnUnwritableFolderLeavesTheRowsAndSaysSo) {
  const std::string notAFolder = m_root.file("plain-file");
  ASSERT_TRUE(writeFileBytes(notAFolder, {'x'}));
  // One target lies in a folder that does not exist, the other is a regular file where a folder is
  // needed.
  for (const std::string &target : {m_root.file("missing/apptrack"), notAFolder}) {
    MVApp tracker(databasePath());
    tracker.Start();
    tracker.Stop();
    // The rows of a failed export stay, so they pile up over the rounds: 2 before the first
    // export, 4 before the second. The comparison therefore uses a fresh snapshot each time.
    const std::vector<std::string> before = storedSessions();
    UsageExporter exporter(target, "Vantelo Tessara", "3.7.0.1609", "v3");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(exporter.exportToFile(&tracker, true)) << target;
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("DEBUG: exportToFile Cannot write export file"), std::string::npos) << trace;
    EXPECT_EQ(storedSessions(), before) << target;
    EXPECT_FALSE(before.empty());
  }
  EXPECT_TRUE(folderEntries().empty());
}

// A null tracker is an accepted argument: the export reports false and leaves no file behind.
TEST_F(ExportTest, NoTrackerExportsNothing) {
  UsageExporter exporter(folder(), "Vantelo Tessara", "3.7.0.1609", "v3");
  EXPECT_FALSE(exporter.exportToFile(nullptr, true));
  EXPECT_TRUE(folderEntries().empty());
}

} // namespace
