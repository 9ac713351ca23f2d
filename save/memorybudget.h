#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>

// Bounds the memory that photos being corrected at once may take: a job waits until its share fits.
// One job always gets through, however large, so a photo bigger than the budget is still saved.
class MemoryBudget {
public:
  explicit MemoryBudget(qint64 bytes) : m_capacity(bytes) {}

  // The budget of the save jobs in this process, from the memory of the machine.
  static MemoryBudget &saving();
  // The save jobs' share of a machine with that much memory (0: not known).
  static qint64 savingCapacity(quint64 machineBytes);
  // What correcting a photo of that many pixels takes at most (working images, analysis, encoder).
  static qint64 costOfPixels(qint64 pixels);

  void acquire(qint64 bytes);
  void release(qint64 bytes);
  qint64 inUse() const;
  qint64 capacity() const { return m_capacity; }

private:
  mutable QMutex m_mutex;
  QWaitCondition m_freed;
  const qint64 m_capacity;
  qint64 m_inUse = 0;
};

// Holds a share of a budget for one scope.
class BudgetShare {
public:
  BudgetShare(MemoryBudget &budget, qint64 bytes) : m_budget(budget), m_bytes(bytes) {
    m_budget.acquire(m_bytes);
  }
  ~BudgetShare() { m_budget.release(m_bytes); }
  BudgetShare(const BudgetShare &) = delete;
  BudgetShare &operator=(const BudgetShare &) = delete;

private:
  MemoryBudget &m_budget;
  const qint64 m_bytes;
};
