#pragma once

#include "save/credentialstore.h"

// Secrets in the desktop's secret service through QtKeychain, under the application's name. Never
// falls back to a plain-text file: without a service nothing is stored.
class KeychainCredentialStore : public CredentialStore {
public:
  // `timeoutMs` bounds the wait for a service that does not answer; it leaves the user time to unlock
  // a locked keyring.
  explicit KeychainCredentialStore(int timeoutMs = 60000);

  Status readSecret(const QString &key, QString *secret, QString *error) override;
  Status writeSecret(const QString &key, const QString &secret, QString *error) override;

private:
  QString service() const;

  int m_timeoutMs;
};
