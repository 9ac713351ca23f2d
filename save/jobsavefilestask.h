#pragma once

#include <QSet>
#include <QString>

#include "save/jobconfiguration.h"
#include "save/savefilestask.h"

// The save task of a batch job session: every photo keeps its name and goes where the job's output
// mode says; its original is copied away before the save and removed after it, as the job's originals
// mode says. An original is never lost: a photo whose backup copy fails is not saved, and the file a
// photo was written to is never removed as its original.
class JobSaveFilesTask : public SaveFilesTask {
  Q_OBJECT

public:
  JobSaveFilesTask(const QList<SharedVtlImage> &images, JobConfiguration job);
  ~JobSaveFilesTask() override;

protected:
  QString targetPath(const SharedVtlImage &image, int index) override;
  QSharedPointer<VTLRAWParams> rawParams(const SharedVtlImage &image) override;
  ExportOptions exportOptions() override;

private:
  // False when the original could not be copied where the originals mode says.
  bool copyOriginal(const QString &sourcePath);
  bool copyFile(const QString &sourcePath, const QString &destinationPath);
  bool ensureTargetFolder(const QString &path);
  void removeOriginal(int status, const QString &fromPath, const QString &toPath);
  // The place below `folder` for a source, keeping its path below the source folder; empty when the
  // source is not below it.
  QString keptBelow(const QString &folder, const QString &sourcePath) const;
  // The folder named `name` inside the source folder; empty unless the name is one folder name.
  QString insideSource(const QString &name) const;
  QString unheldName(const QString &path) const;

  const JobConfiguration m_job;
  QSet<QString> m_held;
};
