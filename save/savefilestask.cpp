#include "save/savefilestask.h"

#include <QDebug>

#include "presets/preset.h"

SaveFilesTask::SaveFilesTask(const QList<SharedVtlImage> &images, QObject *parent)
    : QObject(parent), m_images(images) {}

SaveFilesTask::~SaveFilesTask() {
  m_cancelled = true;
}

void SaveFilesTask::start() {
  emit saveStarted(m_images.size());
  // Writing photos is not part of this build: every photo is reported as not saved, never as saved.
  int failed = 0;
  for (const SharedVtlImage &image : m_images) {
    if (m_cancelled) {
      qDebug() << "Task interrupted for " << image->filePath();
      continue;
    }
    ++failed;
    emit fileProcessed(1, image->filePath(), QString());
  }
  emit saveFinished({}, {}, failed);
}
