/*
 * Records usage events as JSON text through the persister, tagged with a session identifier made
 * at construction. Start, Stop and the EventTrack overloads all end in store, which adds the time.
 * The constructor does not record the session start, so the owner calls Start and Stop itself, and
 * Stop must come before destruction closes the persister.
 */
#include "app/usage/mvapp.h"

#include <QUuid>

#include <json/json.h>

#include "app/usage/usageclock.h"
#include "app/usage/usagedebug.h"

MVApp::MVApp(const std::string &databasePath) : m_persister(databasePath) {
  UsageDebug::line("MVApp", "construct");
  m_sessionID = newIdentifier();
  m_clientID = m_persister.getClientId();
  // An empty identifier means none is stored yet: one is made and saved, and later runs read it
  // back, whereas the session identifier is new for each object.
  if (m_clientID.empty()) {
    m_clientID = newIdentifier();
    m_persister.setClientId(m_clientID);
  }
  m_systemInfo.gather();
}

MVApp::~MVApp() {
  m_persister.close();
}

std::string MVApp::newIdentifier() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The pointers tell an absent field from a zero or empty one: a value of 0.0 is still written, a
// null pointer leaves the key out.
void MVApp::store(int eventType, const std::string &category, const std::string &name, const double *value,
                  const std::string *text) {
  const bool plain = eventType == PlainEvent;
  if (plain)
    UsageDebug::line("EventTrack", "get ts");
  // Kept as text, because JSON readers that hold numbers as doubles round integers above 2^53.
  const std::string ts = std::to_string(UsageClock::nowNanoseconds());

  if (plain)
    UsageDebug::line("EventTrack", "build json");
  Json::Value record(Json::objectValue);
  record["EventType"] = eventType;
  record["category"] = category;
  record["name"] = name;
  record["sessionID"] = m_sessionID;
  record["ts"] = ts;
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
  const Json::StreamWriterBuilder writer;
  m_persister.storeEvent(Json::writeString(writer, record), m_sessionID);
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

void MVApp::Stop() {
  UsageDebug::line("Stop", "track stop event");
  EventTrack("session", "session_stop");
}
