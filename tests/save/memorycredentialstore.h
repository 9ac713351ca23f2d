/*
 * Keeps secrets in a map the caller owns and passes in, so they outlive the store and a test can
 * look at them directly. With availability off, both operations fill in the error and return
 * Unavailable before they touch the map.
 */
#pragma once

#include <QMap>
#include <QString>

#include "save/credentialstore.h"

// A credential store in memory, which can also play a machine without a secret service.
class MemoryCredentialStore : public CredentialStore {
public:
  explicit MemoryCredentialStore(QMap<QString, QString> *secrets, bool available = true)
      : m_secrets(secrets), m_available(available) {}
  Status readSecret(const QString &key, QString *secret, QString *error) override {
    if (!m_available) {
      *error = QStringLiteral("no secret service");
      return Unavailable;
    }
    if (!m_secrets->contains(key))
      return NotFound;
    *secret = m_secrets->value(key);
    return Ok;
  }
  Status writeSecret(const QString &key, const QString &secret, QString *error) override {
    if (!m_available) {
      *error = QStringLiteral("no secret service");
      return Unavailable;
    }
    // An empty secret removes the key, so a later read gives NotFound rather than Ok with an empty
    // text.
    if (secret.isEmpty())
      m_secrets->remove(key);
    else
      m_secrets->insert(key, secret);
    return Ok;
  }

private:
  QMap<QString, QString> *m_secrets;
  bool m_available;
};
