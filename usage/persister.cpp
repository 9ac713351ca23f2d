/*
 * Keeps usage events and one client identifier in an SQLite database. The constructor opens it,
 * creates the tables and prepares three statements that live until close(); the other operations
 * prepare and finalize their own. m_count mirrors the rows of metrics: a stored event adds one,
 * and the removals count the table afresh. storeEvent() reads that number to decide whether the
 * oldest session must go first. A failed prepare travels on as a null statement, which bindText()
 * and step() turn into an error code.
 */
#include "usage/persister.h"

#include <sqlite3.h>

#include "usage/usagedebug.h"

namespace {

// Tables that already exist are left alone, so reopening a database keeps its rows. An INTEGER
// PRIMARY KEY is SQLite's rowid itself, the value by which the oldest session is found.
const char *const kCreateTables =
    "CREATE TABLE IF NOT EXISTS metrics (id INTEGER PRIMARY KEY, session_id TEXT NOT "
    "NULL, eventdata TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS config (id INTEGER PRIMARY KEY, client_id TEXT NOT "
    "NULL);";
const char *const kInsertEvent = "INSERT INTO metrics (session_id, eventdata) VALUES (?,?);";
const char *const kCountEvents = "SELECT COUNT(*) FROM metrics;";
const char *const kAllEvents = "SELECT eventdata FROM metrics;";
const char *const kDeleteSession = "DELETE FROM metrics WHERE session_id=(?);";
const char *const kDeleteEventData = "DELETE FROM metrics WHERE eventdata=(?);";
const char *const kOldestSession = "SELECT session_id FROM metrics ORDER BY ROWID ASC LIMIT 1;";
const char *const kGetClientId = "SELECT client_id FROM config LIMIT 1;";
// The fixed id 1 makes a second write replace the first, so this statement never adds a second
// row.
const char *const kSetClientId = "INSERT OR REPLACE INTO config (id, client_id) VALUES (1,?);";

// The caller owns the returned statement and must finalize it. Null means failure; finalizing null
// is harmless, so callers need no separate path for it.
sqlite3_stmt *prepare(sqlite3 *database, const char *sql, const char *tag) {
  sqlite3_stmt *statement = nullptr;
  const int result = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
  if (result != SQLITE_OK) {
    UsageDebug::line(tag, "Prepare failed", result);
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive this call.
int bindText(sqlite3_stmt *statement, int index, const std::string &text) {
  if (!statement)
    return SQLITE_MISUSE;
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// For a null statement the result is neither SQLITE_ROW nor SQLITE_DONE, so callers fall into
// their failure branch.
int step(sqlite3_stmt *statement) {
  return statement ? sqlite3_step(statement) : SQLITE_MISUSE;
}

// Call only while the statement stands on a row. SQLite's pointer dies with the next step, reset
// or finalize, hence the copy; a NULL column becomes an empty string.
std::string columnText(sqlite3_stmt *statement, int column) {
  const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

} // namespace

Persister::Persister(const std::string &path) {
  int result =
      sqlite3_open_v2(path.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK)
    UsageDebug::line("Persister", "Database creation failed", result);
  // An event is not worth a flush to disk of its own: with a write-ahead log and normal syncing the store
  // stays whole after a crash (only the last events may be lost), and a caller that records an event on
  // its way (the export server before every photo) does not wait for the disk.
  sqlite3_exec(m_database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  result = sqlite3_exec(m_database, kCreateTables, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK)
    UsageDebug::line("Persister", "Table creation failed", result);
  // These need the tables to exist: SQLite resolves table names while preparing, not at the first
  // step.
  m_insertStatement = prepare(m_database, kInsertEvent, "Persister");
  m_allEventsStatement = prepare(m_database, kAllEvents, "Persister");
  m_countStatement = prepare(m_database, kCountEvents, "Persister");
  // Rows left by earlier runs count towards the limit too.
  refreshCount();
}

Persister::~Persister() {
  close();
}

void Persister::close() {
  // Statements go before the connection, because sqlite3_close refuses to close one that still has
  // unfinalized statements.
  sqlite3_finalize(m_insertStatement);
  sqlite3_finalize(m_allEventsStatement);
  sqlite3_finalize(m_countStatement);
  // With every pointer null, a second call, such as the destructor's after an explicit close(),
  // does nothing.
  m_insertStatement = m_allEventsStatement = m_countStatement = nullptr;
  if (m_database) {
    sqlite3_exec(m_database, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_close(m_database);
    m_database = nullptr;
  }
}

void Persister::refreshCount() {
  m_count = 0;
  if (!m_countStatement)
    return;
  sqlite3_reset(m_countStatement);
  if (sqlite3_step(m_countStatement) == SQLITE_ROW)
    m_count = sqlite3_column_int(m_countStatement, 0);
  // Ends the read; a statement left standing on its row would keep a read transaction open.
  sqlite3_reset(m_countStatement);
}

// An empty result means that no identifier is stored or that the query failed.
std::string Persister::getClientId() {
  std::string id;
  sqlite3_stmt *statement = prepare(m_database, kGetClientId, "getClientId");
  if (step(statement) == SQLITE_ROW) {
    UsageDebug::line("getClientId", "Found client id");
    id = columnText(statement, 0);
  }
  sqlite3_finalize(statement);
  return id;
}

void Persister::setClientId(const std::string &id) {
  UsageDebug::line("setClientId", "Set client id to", id);
  sqlite3_stmt *statement = prepare(m_database, kSetClientId, "setClientId");
  if (!statement)
    return;
  int result = bindText(statement, 1, id);
  if (result != SQLITE_OK)
    UsageDebug::line("setClientId", "Failed to bind client id to statement", result);
  result = step(statement);
  if (result != SQLITE_DONE)
    UsageDebug::line("setClientId", "failed to insert client id", result);
  sqlite3_finalize(statement);
}

// Returns the SQLite code of the insert: success is SQLITE_DONE, not SQLITE_OK.
int Persister::storeEvent(const std::string &eventdata, const std::string &sessionId) {
  // With 1000 rows, 1000 > 999 holds. If the oldest session has 40 of them, 960 stay and this
  // insert makes 961; if it has all 1000, the new event is the only row.
  if (m_count > maxEvents - 1) {
    UsageDebug::line("storeEvent", "Event cache limit reached");
    removeOldestSession();
  }
  // The previous insert left the statement stepped, and SQLite refuses to bind to it until it is
  // reset.
  if (m_insertStatement)
    sqlite3_reset(m_insertStatement);
  int result = bindText(m_insertStatement, 1, sessionId);
  if (result == SQLITE_OK)
    result = bindText(m_insertStatement, 2, eventdata);
  if (result != SQLITE_OK)
    UsageDebug::line("storeEvent", "bind failed", result);
  // Runs even after a failed bind: the parameter is then NULL, which the NOT NULL columns refuse,
  // so no partial row gets in.
  result = step(m_insertStatement);
  if (result == SQLITE_DONE)
    ++m_count;
  else
    UsageDebug::line("storeEvent", "step failed", result);
  if (m_insertStatement)
    sqlite3_clear_bindings(m_insertStatement);
  return result;
}

std::vector<std::string> Persister::allEventData() {
  std::vector<std::string> events;
  if (!m_allEventsStatement)
    return events;
  sqlite3_reset(m_allEventsStatement);
  while (sqlite3_step(m_allEventsStatement) == SQLITE_ROW)
    events.push_back(columnText(m_allEventsStatement, 0));
  sqlite3_reset(m_allEventsStatement);
  return events;
}

void Persister::removeSession(const std::string &sessionId) {
  UsageDebug::line("removeSession", "Remove session for id", sessionId);
  sqlite3_stmt *statement = prepare(m_database, kDeleteSession, "removeSession");
  bindText(statement, 1, sessionId);
  const int result = step(statement);
  if (result != SQLITE_DONE)
    UsageDebug::line("removeSession", "DELETE failed", result);
  sqlite3_finalize(statement);
  // A session may have any number of rows, so the total is read again rather than adjusted.
  refreshCount();
}

void Persister::removeEventData(const std::string &eventdata) {
  UsageDebug::line("removeEventData", "Remove unreadable event");
  sqlite3_stmt *statement = prepare(m_database, kDeleteEventData, "removeEventData");
  bindText(statement, 1, eventdata);
  const int result = step(statement);
  if (result != SQLITE_DONE)
    UsageDebug::line("removeEventData", "DELETE failed", result);
  sqlite3_finalize(statement);
  refreshCount();
}

// The lowest rowid picks the session, but all its rows go, later ones included: with rows of
// sessions A, B, A, only B's row stays.
void Persister::removeOldestSession() {
  UsageDebug::line("removeOldestSession", "Cleanup");
  std::string oldest;
  sqlite3_stmt *statement = prepare(m_database, kOldestSession, "removeOldestSession");
  if (step(statement) == SQLITE_ROW) {
    UsageDebug::line("removeOldestSession", "Result found");
    oldest = columnText(statement, 0);
  }
  // The query stopped on its first row and is still reading; finalizing ends that before the
  // delete writes to the same table.
  sqlite3_finalize(statement);
  UsageDebug::line("removeOldestSession", "Oldest session id", oldest);
  removeSession(oldest);
}
