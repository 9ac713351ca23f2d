/*
 * Corrects one file into another. The constructor loads the two output profiles once and fills a
 * context that each later call shares; correct packs its arguments into a task, passes both to
 * correctImageFile and returns that function's result.
 */
#include "platform/filecorrector.h"

#include <malloc.h>

FileCorrector::FileCorrector(const CorrectionLibraries &libraries, LookRegistry *looks,
                             FaceEngineAdapter *faces, const std::string &pluginFolder,
                             const std::string &tempFolder) {
  readWholeFile(profileFilePath(pluginFolder, ProPhotoProfileId), m_outputProfile1);
  readWholeFile(profileFilePath(pluginFolder, AdobeRgbProfileId), m_outputProfile2);
  // The context keeps addresses, not copies, of the libraries, looks and face adapter, so these
  // must outlive this object.
  m_context.libraries = &libraries;
  m_context.looks = looks;
  m_context.faces = faces;
  m_context.pluginFolder = pluginFolder;
  m_context.tempFolder = tempFolder;
  m_context.outputProfile1 = &m_outputProfile1;
  m_context.outputProfile2 = &m_outputProfile2;
}

int FileCorrector::correct(const char *sourcePath, const char *targetPath, const EngineView *view,
                           const ExportOptions *options, const CropFrame *crop, bool keepOrientation,
                           const char *softwareTag, VTLProgressCallback callback, void *context,
                           void *rawLibrary, const VTLRAWParams *rawParams, std::string *error) {
  // Checked before any work starts: a null path gives -1 and leaves the files alone. The error
  // text is optional, so its pointer is tested first.
  if (sourcePath == nullptr || targetPath == nullptr) {
    if (error != nullptr)
      *error = "no path";
    return -1;
  }
  FileCorrectionTask task;
  task.sourcePath = sourcePath;
  task.targetPath = targetPath;
  task.view = view;
  task.options = options;
  task.crop = crop;
  task.keepOrientation = keepOrientation;
  // A null tag is turned into empty text here, so the task never receives a null pointer for it.
  task.softwareTag = softwareTag != nullptr ? softwareTag : "";
  task.callback = callback;
  task.context = context;
  task.rawLibrary = rawLibrary;
  task.rawParams = rawParams;
  task.error = error;
  const int result = correctImageFile(m_context, task);
  // A photo's full-size buffers are freed by now; handing the freed heap back keeps a server that
  // corrects photo after photo from starting each one on the last one's high-water mark.
  malloc_trim(0);
  return result;
}
