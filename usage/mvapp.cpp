/*
 * Turns usage events into JSON records stamped with a time and the session identifier, and hands
 * them to the persister. The constructor settles both identifiers before an event can be stored.
 * The public tracking calls all end in store(), which they give an event type and at most one
 * payload.
 */
#include "usage/mvapp.h"

#include <exception>

#include <QUuid>

#include <json/json.h>

#include "usage/usageclock.h"
#include "usage/usagedebug.h"

MVApp::MVApp(const std::string &databasePath) : m_persister(databasePath) {
  UsageDebug::line("MVApp", "construct");
  m_sessionID = newIdentifier();
  m_clientID = m_persister.getClientId();
  // A stored identifier of any other form (a damaged or edited database) is replaced, never used.
  if (!isIdentifier(m_clientID)) {
    // An empty id fails the check as well, but is replaced without this line.
    if (!m_clientID.empty())
      UsageDebug::line("MVApp", "Malformed client id replaced");
    m_clientID = newIdentifier();
    m_persister.setClientId(m_clientID);
  }
  m_systemInfo.gather();
}

MVApp::~MVApp() {
  m_persister.close();
}

std::string MVApp::newIdentifier() {
  // With braces the text would be 38 characters long, and isIdentifier would refuse it on the next
  // start.
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

bool MVApp::isIdentifier(const std::string &id) {
  if (id.size() != 36)
    return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    // Groups of 8-4-4-4-12 put the dashes at 8, 8+1+4 = 13, 18 and 23.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

void MVApp::store(int eventType, const std::string &category, const std::string &name, const double *value,
                  const std::string *text) {
  const bool plain = eventType == PlainEvent;
  if (plain)
    UsageDebug::line("EventTrack", "get ts");
  const std::string ts = std::to_string(UsageClock::nowNanoseconds());

  if (plain)
    UsageDebug::line("EventTrack", "build json");
  Json::Value record(Json::objectValue);
  record["EventType"] = eventType;
  record["category"] = category;
  record["name"] = name;
  record["sessionID"] = m_sessionID;
  record["ts"] = ts;
  // The pointer is tested, not the number, so a value of 0 is still recorded; null leaves the key
  // out.
  if (value)
    record["value"] = *value;
  if (text)
    record["text"] = *text;
  if (plain) {
    UsageDebug::line("EventTrack", "cat", category);
    UsageDebug::line("EventTrack", "name", name);
    UsageDebug::line("EventTrack", "session id", m_sessionID);
    UsageDebug::line("EventTrack", "ts", ts);
    UsageDebug::line("EventTrack", "persist json");
  }
  // A usage event is never worth stopping the program for.
  try {
    // Serialising is inside the try too; on a standard exception the event is dropped and the
    // caller is not told.
    const Json::StreamWriterBuilder writer;
    m_persister.storeEvent(Json::writeString(writer, record), m_sessionID);
  } catch (const std::exception &error) {
    UsageDebug::line("EventTrack", "Event not stored", error.what());
  }
}

void MVApp::EventTrack(const std::string &category, const std::string &name) {
  store(PlainEvent, category, name, nullptr, nullptr);
}

void MVApp::EventTrack(const std::string &category, const std::string &name, double value) {
  store(NumberEvent, category, name, &value, nullptr);
}

void MVApp::EventTrack(const std::string &category, const std::string &name, const std::string &text) {
  store(TextEvent, category, name, nullptr, &text);
}

void MVApp::Start() {
  UsageDebug::line("Start", "track start event");
  EventTrack("session", "session_start");
}

// The destructor does not call this, so the caller has to do it before the tracker is destroyed
// and the persister closed.
void MVApp::Stop() {
  UsageDebug::line("Stop", "track stop event");
  EventTrack("session", "session_stop");
}
