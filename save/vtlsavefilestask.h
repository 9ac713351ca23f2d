#pragma once

#include <QSet>
#include <QString>

#include "save/savedialogoptions.h"
#include "save/savefilestask.h"

// The save dialog's task: places every photo by the chosen folder, name pattern, output type and
// collision rule. Targets it has handed out, and the sources of the save, are never handed out again,
// so no two photos share a file and no photo is written over a source being read.
class VtlSaveFilesTask : public SaveFilesTask {
  Q_OBJECT

public:
  VtlSaveFilesTask(const QList<SharedVtlImage> &images, const SaveDialogOptions &options);
  ~VtlSaveFilesTask() override;

  SaveDialogOptions options() const { return m_options; }

  // "jpg" or "tif" for a source suffix under an output type code.
  static QString extensionFor(int saveTypeOption, const QString &sourceSuffix);
  // A name that is one path component: not empty, not "." or "..", without "/" or NUL.
  static bool isSinglePathComponent(const QString &name);

protected:
  QString targetPath(const SharedVtlImage &image, int index) override;
  QSharedPointer<VTLRAWParams> rawParams(const SharedVtlImage &image) override;
  ExportOptions exportOptions() override;

private:
  QString targetFolder(const QString &source) const;
  QString targetName(const QString &source, int index) const;
  QString resolveCollision(const QString &path);
  QString freeNumberedName(const QString &path) const;
  // On disk, or held by this save.
  bool isTaken(const QString &path) const;
  bool isHeld(const QString &path) const;

  SaveDialogOptions m_options;
  QSet<QString> m_held;
};
