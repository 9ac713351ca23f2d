/*
 * Reads, stores and deletes secrets through QtKeychain, turning its asynchronous jobs into
 * blocking calls. Each call names a job by service() and a key, lets runJob wait for it in a local
 * event loop, then maps the result with statusOf. The job's error and text are read only once
 * runJob has returned true. A timeout counts as Unavailable, like a missing service.
 */
#include "save/keychaincredentialstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace {

CredentialStore::Status statusOf(QKeychain::Error error) {
  switch (error) {
  case QKeychain::NoError:
    return CredentialStore::Ok;
  case QKeychain::EntryNotFound:
    return CredentialStore::NotFound;
  // Without a running secret service QtKeychain answers "Unknown error" (OtherError) on Linux.
  case QKeychain::NoBackendAvailable:
  case QKeychain::NotImplemented:
  case QKeychain::OtherError:
    return CredentialStore::Unavailable;
  default:
    return CredentialStore::Failed;
  }
}

// Runs the job to its end; the secret service answers asynchronously.
bool runJob(QKeychain::Job &job, int timeoutMs) {
  // The jobs live on their caller's stack, so they must not delete themselves when they finish.
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  job.start();
  // A quit sent before exec() is lost, so a job that already finished inside start() must skip the
  // loop or it would wait out the whole timeout.
  if (!finished)
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  return finished;
}

QString reasonOf(const QKeychain::Job &job) {
  if (statusOf(job.error()) == CredentialStore::Unavailable)
    return QStringLiteral("no secret service could be used (%1)").arg(job.errorString());
  return job.errorString();
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

QString KeychainCredentialStore::service() const {
  return QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName();
}

CredentialStore::Status KeychainCredentialStore::readSecret(const QString &key, QString *secret,
                                                            QString *error) {
  QKeychain::ReadPasswordJob job(service());
  job.setKey(key);
  if (!runJob(job, m_timeoutMs)) {
    *error = QStringLiteral("the secret service did not answer");
    return Unavailable;
  }
  const Status status = statusOf(job.error());
  if (status == Ok)
    *secret = job.textData();
  else
    *error = reasonOf(job);
  return status;
}

CredentialStore::Status KeychainCredentialStore::writeSecret(const QString &key, const QString &secret,
                                                             QString *error) {
  // An empty secret deletes the entry, so nothing empty is ever written.
  if (secret.isEmpty()) {
    QKeychain::DeletePasswordJob job(service());
    job.setKey(key);
    if (!runJob(job, m_timeoutMs)) {
      *error = QStringLiteral("the secret service did not answer");
      return Unavailable;
    }
    const Status status = statusOf(job.error());
    // Deleting an entry that does not exist already has the wanted result, so it counts as
    // success.
    if (status == NotFound)
      return Ok;
    if (status != Ok)
      *error = reasonOf(job);
    return status;
  }
  QKeychain::WritePasswordJob job(service());
  job.setKey(key);
  job.setTextData(secret);
  if (!runJob(job, m_timeoutMs)) {
    *error = QStringLiteral("the secret service did not answer");
    return Unavailable;
  }
  const Status status = statusOf(job.error());
  if (status != Ok)
    *error = reasonOf(job);
  return status;
}
