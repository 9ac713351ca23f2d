#pragma once

#include <atomic>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "model/document/vtlimage.h"

class Preset;

// A save of several photos; its per-photo signals come from pool threads.
class SaveFilesTask : public QObject {
  Q_OBJECT

public:
  explicit SaveFilesTask(const QList<SharedVtlImage> &images, QObject *parent = nullptr);
  ~SaveFilesTask() override;

  virtual void start();
  // Not a slot: sets the cancelled flag that jobs read before they write.
  void cancel() { m_cancelled = true; }
  bool isCancelled() const { return m_cancelled; }
  QList<SharedVtlImage> images() const { return m_images; }

signals:
  void saveStarted(int filesCount);
  void fileProcessed(int status, QString fromPath, QString toPath);
  void presetGenerated(QSharedPointer<Preset> preset, bool cropOn);
  void saveFinished(QList<SharedVtlImage> savedImages, QList<QString> savedPaths, int failedCount);

private:
  QList<SharedVtlImage> m_images;
  std::atomic<bool> m_cancelled{false};
};
