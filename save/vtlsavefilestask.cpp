#include "save/vtlsavefilestask.h"

VtlSaveFilesTask::VtlSaveFilesTask(const QList<SharedVtlImage> &images, const SaveDialogOptions &options)
    : SaveFilesTask(images), m_options(options) {}
