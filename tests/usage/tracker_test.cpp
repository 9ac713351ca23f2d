/*
 * Checks how the tracker records a run: its identifiers, the JSON stored for each form of event,
 * the row limit of the store and the debug trace on stderr. Most tests drive the tracker and then
 * read the rows back, through its persister or straight from the database file. Trackers that
 * stand for separate runs live in scopes of their own, so one is closed before the next opens the
 * same file.
 */
#include <algorithm>
#include <regex>
#include <set>

#include "tests/usage/usagefixture.h"
#include "usage/mvapp.h"

namespace {

class TrackerTest : public UsageFixture {};

// Accepts lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, 36 characters with the
// dashes. The pattern is static, so it is built only once.
bool isIdentifier(const std::string &id) {
  static const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  return std::regex_match(id, form);
}

TEST_F(TrackerTest, RunsShareTheClientIdentifierAndEachHasItsOwnSession) {
  std::string firstClient, firstSession;
  {
    MVApp first(databasePath());
    firstClient = first.clientId();
    firstSession = first.sessionId();
  }
  MVApp second(databasePath());
  EXPECT_EQ(second.clientId(), firstClient);
  EXPECT_NE(second.sessionId(), firstSession);
  for (const std::string &id : {firstClient, firstSession, second.sessionId()})
    EXPECT_TRUE(isIdentifier(id)) << id;
  EXPECT_NE(firstClient, firstSession);
}

TEST_F(TrackerTest, ANewDatabaseGivesANewClientIdentifier) {
  std::string client;
  {
    MVApp first(databasePath());
    client = first.clientId();
  }
  // The first tracker's scope has ended, so its connection is closed before the file goes. The
  // assertion makes sure that the second tracker really starts without a stored identifier.
  ASSERT_EQ(std::remove(databasePath().c_str()), 0);
  MVApp second(databasePath());
  EXPECT_NE(second.clientId(), client);
  EXPECT_TRUE(isIdentifier(second.clientId()));
}

TEST_F(TrackerTest, EachFormOfEventIsStoredWithItsTypeAndMembers) {
  MVApp tracker(databasePath());
  tracker.Start();
  tracker.EventTrack("preset", "apply", 42.5);
  // The quote and the SQL would break a statement put together from text, and the last two bytes
  // are one UTF-8 character; all of it has to come back unchanged.
  tracker.EventTrack("file", "open", std::string("x'); DROP TABLE metrics;-- \xc3\xa9"));
  tracker.Stop();
  tracker.Start();

  const std::vector<std::string> texts = tracker.persister().allEventData();
  ASSERT_EQ(texts.size(), 5u);
  struct Expected {
    int type;
    const char *category;
    const char *name;
    std::set<std::string> members;
  };
  const std::set<std::string> common = {"EventType", "category", "name", "sessionID", "ts"};
  std::set<std::string> withValue = common, withText = common;
  withValue.insert("value");
  withText.insert("text");
  // The type follows the form of the call: 1 without a value, 2 with a number, 3 with a text. Only
  // the last two add a member to the common five.
  const Expected expected[] = {{1, "session", "session_start", common},
                               {2, "preset", "apply", withValue},
                               {3, "file", "open", withText},
                               {1, "session", "session_stop", common},
                               {1, "session", "session_start", common}};
  for (size_t i = 0; i < texts.size(); ++i) {
    const Json::Value record = parse(texts[i]);
    ASSERT_TRUE(record.isObject()) << texts[i];
    const std::vector<std::string> names = record.getMemberNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected[i].members) << texts[i];
    EXPECT_EQ(record["EventType"].asInt(), expected[i].type);
    EXPECT_EQ(record["category"].asString(), expected[i].category);
    EXPECT_EQ(record["name"].asString(), expected[i].name);
    // Stop followed by Start keeps the run's session.
    EXPECT_EQ(record["sessionID"].asString(), tracker.sessionId());
    const std::string ts = record["ts"].asString();
    // 19 digits without a leading zero, of which the last two are always 00.
    EXPECT_TRUE(std::regex_match(ts, std::regex("^[1-9][0-9]{16}00$"))) << ts;
  }
  EXPECT_DOUBLE_EQ(parse(texts[1])["value"].asDouble(), 42.5);
  EXPECT_EQ(parse(texts[2])["text"].asString(), "x'); DROP TABLE metrics;-- \xc3\xa9");
  EXPECT_EQ(storedSessions(), std::vector<std::string>(5, tracker.sessionId()));
}

TEST_F(TrackerTest, RowLimitRemovesTheOldestSessionOnlyFromAThousandRows) {
  struct Case {
    const char *what;
    std::vector<std::pair<std::string, int>> before;
    std::vector<std::pair<std::string, int>> after; // runs of (session, rows) in table order
  };
  // The limit is checked against the rows present before the insert: 999 rows grow to 1000
  // untouched, while 1000 rows first lose the oldest session. With 1200 rows only the 600 of "old"
  // go, even though one session is removed regardless of how many rows remain. A single session of
  // 1000 rows is itself the oldest, so only the new row is left.
  const Case cases[] = {
      {"999 rows: nothing removed", {{"old", 5}, {"mid", 994}}, {{"old", 5}, {"mid", 994}, {"now", 1}}},
      {"1000 rows: the oldest session goes", {{"old", 10}, {"mid", 990}}, {{"mid", 990}, {"now", 1}}},
      {"only one session removed per insert", {{"old", 600}, {"mid", 600}}, {{"mid", 600}, {"now", 1}}},
      {"one long session removes itself", {{"now", 1000}}, {{"now", 1}}},
  };
  for (const Case &c : cases) {
    // Each case needs an empty database, or rows of the case before would count towards the limit.
    std::remove(databasePath().c_str());
    prefill(c.before);
    Persister persister(databasePath());
    persister.storeEvent("{}", "now");

    std::vector<std::string> expected;
    // Expands the runs into one entry per row, so the comparison covers the order of the table as
    // well as the numbers.
    for (const auto &[session, rows] : c.after)
      expected.insert(expected.end(), static_cast<size_t>(rows), session);
    EXPECT_EQ(storedSessions(), expected) << c.what;
    EXPECT_EQ(persister.count(), static_cast<int>(expected.size())) << c.what;
  }
}

TEST_F(TrackerTest, AnUnopenableDatabaseLosesEventsQuietly) {
  const std::string blocked = m_root.file("file-not-folder");
  ASSERT_TRUE(writeFileBytes(blocked, {'x'}));
  // The path runs through a regular file, so the database can be neither opened nor created.
  const std::string path = blocked + "/metrics.db";

  testing::internal::CaptureStderr();
  std::string firstClient;
  {
    MVApp tracker(path);
    tracker.Start();
    tracker.EventTrack("a", "b", 1.0);
    EXPECT_TRUE(tracker.persister().allEventData().empty());
    EXPECT_EQ(tracker.persister().count(), 0);
    firstClient = tracker.clientId();
  }
  // Built while stderr is still captured. With nowhere to store the identifier, this second run
  // has to make up a new one, which is still well formed.
  MVApp again(path);
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("DEBUG: Persister Database creation failed "), std::string::npos) << trace;
  EXPECT_NE(trace.find("DEBUG: storeEvent step failed "), std::string::npos) << trace;
  EXPECT_TRUE(isIdentifier(again.clientId()));
  EXPECT_NE(again.clientId(), firstClient);
}

TEST_F(TrackerTest, DebugLinesNameTheOperationTheMessageAndTheValue) {
  testing::internal::CaptureStderr();
  std::string client, session;
  {
    MVApp tracker(databasePath());
    client = tracker.clientId();
    session = tracker.sessionId();
    tracker.Start();
    tracker.EventTrack("x", "y", std::string("no trace"));
    tracker.Stop();
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  // Each line is looked for on its own, so their order and other output between them do not
  // matter. The tracker's scope has ended by now, and the identifiers were copied out of it for
  // the lines that contain them.
  for (const std::string &line :
       {std::string("DEBUG: MVApp construct\n"), "DEBUG: setClientId Set client id to " + client + "\n",
        std::string("DEBUG: Start track start event\n"), std::string("DEBUG: EventTrack cat session\n"),
        std::string("DEBUG: EventTrack name session_start\n"),
        "DEBUG: EventTrack session id " + session + "\n", std::string("DEBUG: EventTrack persist json\n"),
        std::string("DEBUG: Stop track stop event\n")})
    EXPECT_NE(trace.find(line), std::string::npos) << line << " in\n" << trace;
  // Only the plain form traces its steps.
  EXPECT_EQ(trace.find("name y"), std::string::npos);
}

} // namespace
