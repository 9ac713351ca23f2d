/*
 * Gives each usage test a temporary folder of its own and works on the SQLite file in it directly,
 * so rows can be planted before the tested code runs and read back afterwards. The two database
 * helpers open and close their own connections and share only the path. Planted rows become
 * visible to other connections at the final COMMIT.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>

#include "tests/support/tempdir.h"

// A fresh database path per test, and direct access to the tables for setting up and checking rows.
class UsageFixture : public ::testing::Test {
protected:
  std::string databasePath() const { return m_root.file("metrics.db"); }

  // Fills the metrics table in one transaction: for each (session, rows) pair that many events in order.
  void prefill(const std::vector<std::pair<std::string, int>> &sessions) const {
    sqlite3 *database = nullptr;
    // Creates the file if it is absent, so a test can prefill before anything else has used the
    // path.
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &database), SQLITE_OK);
    // IF NOT EXISTS allows a second prefill of the same database, and the single BEGIN spares a
    // commit per row.
    ASSERT_EQ(
        sqlite3_exec(database,
                     "CREATE TABLE IF NOT EXISTS metrics (id INTEGER PRIMARY KEY, session_id TEXT NOT NULL, "
                     "eventdata TEXT NOT NULL);"
                     "CREATE TABLE IF NOT EXISTS config (id INTEGER PRIMARY KEY, client_id TEXT NOT NULL);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "INSERT INTO metrics (session_id, eventdata) VALUES (?,?);", -1,
                                 &insert, nullptr),
              SQLITE_OK);
    for (const auto &[session, rows] : sessions) {
      for (int i = 0; i < rows; ++i) {
        // For session "a" and i = 2 this gives {"sessionID":"a","name":"e2"}. The session goes in
        // unescaped, so it must hold no quotes or backslashes.
        const std::string text =
            "{\"sessionID\":\"" + session + "\",\"name\":\"e" + std::to_string(i) + "\"}";
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, session.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      }
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
  }

  // The session column of every stored row, in table order.
  std::vector<std::string> storedSessions() const {
    std::vector<std::string> sessions;
    sqlite3 *database = nullptr;
    // A read-only open fails on a missing file instead of creating it, so the list is then empty.
    if (sqlite3_open_v2(databasePath().c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt *select = nullptr;
      sqlite3_prepare_v2(database, "SELECT session_id FROM metrics ORDER BY id;", -1, &select, nullptr);
      while (sqlite3_step(select) == SQLITE_ROW)
        sessions.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)));
      sqlite3_finalize(select);
    }
    sqlite3_close(database);
    return sessions;
  }

  static Json::Value parse(const std::string &text) {
    Json::Value value;
    std::string errors;
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << text;
    return value;
  }

  TempDir m_root;
};
