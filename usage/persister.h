#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The usage events' database: a metrics table of (session, event text) rows in insertion order and a
// config table with the installation's client identifier. The number of stored events stays near 1000:
// an insert that finds 1000 or more rows first removes every event of the oldest session.
// No failure stops the caller; each one leaves a debug line.
class Persister {
public:
  explicit Persister(const std::string &path);
  ~Persister();
  Persister(const Persister &) = delete;
  Persister &operator=(const Persister &) = delete;

  std::string getClientId();
  void setClientId(const std::string &id);
  int storeEvent(const std::string &eventdata, const std::string &sessionId);
  std::vector<std::string> allEventData();
  void removeSession(const std::string &sessionId);
  // Deletes every row whose event text is exactly this one (rows that name no readable session).
  void removeEventData(const std::string &eventdata);
  void removeOldestSession();
  // Compacts the file and closes it; later calls do nothing.
  void close();

  int count() const { return m_count; }

  static constexpr int maxEvents = 1000;

private:
  void refreshCount();

  sqlite3 *m_database = nullptr;
  sqlite3_stmt *m_insertStatement = nullptr;
  sqlite3_stmt *m_allEventsStatement = nullptr;
  sqlite3_stmt *m_countStatement = nullptr;
  int m_count = 0;
};
