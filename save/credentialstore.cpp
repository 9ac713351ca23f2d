/*
 * Holds the one process-wide credential store. instance() creates the keychain store when none is
 * set, and setInstance replaces or clears it.
 */
#include "save/credentialstore.h"

#include "save/keychaincredentialstore.h"

namespace {

std::unique_ptr<CredentialStore> &installed() {
  static std::unique_ptr<CredentialStore> store;
  return store;
}

} // namespace

CredentialStore::~CredentialStore() = default;

CredentialStore &CredentialStore::instance() {
  std::unique_ptr<CredentialStore> &store = installed();
  if (!store)
    store = std::make_unique<KeychainCredentialStore>();
  return *store;
}

void CredentialStore::setInstance(std::unique_ptr<CredentialStore> store) {
  // The previous store is destroyed here, which ends references taken from instance().
  installed() = std::move(store);
}
