#pragma once

#include <string>

#include "usage/persister.h"
#include "usage/systeminfo.h"

// The usage tracker: gives each run a session identifier and each installation a client identifier,
// and stores every event as a small JSON record. Used on the GUI thread only.
class MVApp {
public:
  explicit MVApp(const std::string &databasePath);
  ~MVApp();
  MVApp(const MVApp &) = delete;
  MVApp &operator=(const MVApp &) = delete;

  void EventTrack(const std::string &category, const std::string &name);
  void EventTrack(const std::string &category, const std::string &name, double value);
  void EventTrack(const std::string &category, const std::string &name, const std::string &text);
  void Start();
  void Stop();

  const std::string &sessionId() const { return m_sessionID; }
  const std::string &clientId() const { return m_clientID; }
  SystemInfo &systemInfo() { return m_systemInfo; }
  Persister &persister() { return m_persister; }

  // A new random identifier: 32 lower-case hexadecimal digits grouped 8-4-4-4-12, without braces.
  static std::string newIdentifier();
  // True for exactly that form; the client identifier becomes part of a file name.
  static bool isIdentifier(const std::string &id);

  enum EventType { PlainEvent = 1, NumberEvent = 2, TextEvent = 3 };

private:
  void store(int eventType, const std::string &category, const std::string &name, const double *value,
             const std::string *text);

  std::string m_sessionID;
  std::string m_clientID;
  SystemInfo m_systemInfo;
  Persister m_persister;
};
