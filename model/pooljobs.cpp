/*
 * Tracks pool jobs by future and withdrawal flag, pruning ended ones before the list is handed
 * out.
 */
#include "model/pooljobs.h"

#include <algorithm>

QList<QFuture<void>> PoolJobs::unfinished() {
  dropFinished();
  QList<QFuture<void>> futures;
  for (const Job &job : qAsConst(m_jobs))
    futures.append(job.future);
  return futures;
}

void PoolJobs::cancelAndWait() {
  // All flags are set before the first wait, so no queued job starts while an earlier one is
  // waited for.
  for (const Job &job : qAsConst(m_jobs))
    job.cancelFlag->store(true);
  for (Job &job : m_jobs)
    job.future.waitForFinished();
  m_jobs.clear();
}

void PoolJobs::dropFinished() {
  m_jobs.erase(
      std::remove_if(m_jobs.begin(), m_jobs.end(), [](const Job &job) { return job.future.isFinished(); }),
      m_jobs.end());
}
