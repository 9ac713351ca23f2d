#pragma once

#include "save/savedialogoptions.h"
#include "save/savefilestask.h"

// The dialog-driven save task: keeps a copy of the options and works out each photo's target from them.
class VtlSaveFilesTask : public SaveFilesTask {
  Q_OBJECT

public:
  VtlSaveFilesTask(const QList<SharedVtlImage> &images, const SaveDialogOptions &options);

  SaveDialogOptions options() const { return m_options; }

private:
  SaveDialogOptions m_options;
};
