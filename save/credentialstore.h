#pragma once

#include <memory>

#include <QString>

// A per-user store of secrets kept out of the settings and the log. The program uses the desktop's
// secret service; tests put a store of their own in place.
class CredentialStore {
public:
  enum Status {
    Ok,
    // The store answered and holds nothing under the key.
    NotFound,
    // No store can be reached (no secret service running, as on a headless machine).
    Unavailable,
    // The store was reached but refused or failed.
    Failed
  };

  virtual ~CredentialStore();

  // `error` gets a reason fit for the log; it never holds the secret.
  virtual Status readSecret(const QString &key, QString *secret, QString *error) = 0;
  // An empty secret removes the entry.
  virtual Status writeSecret(const QString &key, const QString &secret, QString *error) = 0;

  // The store the dialogs use: the secret service unless one was put in place.
  static CredentialStore &instance();
  // Replaces the process-wide store (null gives the secret service back); GUI thread only.
  static void setInstance(std::unique_ptr<CredentialStore> store);
};
