#pragma once

#include <string>

#include "platform/base/cropframe.h"
#include "platform/base/progresscallback.h"
#include "platform/colour/colourprofile.h"
#include "platform/engine/engineview.h"
#include "platform/params/exportoptions.h"
#include "platform/params/vtlrawparams.h"
#include "platform/pipeline/filecorrection.h"

class CorrectionLibraries;
class FaceEngineAdapter;
class LookRegistry;

// The file corrections of a platform object, for saving: each reads, corrects and writes a file of its
// own, over the platform's libraries, looks and face adapter, with the two output profiles of the
// plug-in folder. The loaded image is not touched.
class FileCorrector {
public:
  FileCorrector(const CorrectionLibraries &libraries, LookRegistry *looks, FaceEngineAdapter *faces,
                const std::string &pluginFolder, const std::string &tempFolder);
  FileCorrector(const FileCorrector &) = delete;
  FileCorrector &operator=(const FileCorrector &) = delete;

  // See IVTLPlatform::correctFile.
  int correct(const char *sourcePath, const char *targetPath, const EngineView *view,
              const ExportOptions *options, const CropFrame *crop, bool keepOrientation,
              const char *softwareTag, VTLProgressCallback callback, void *context, void *rawLibrary,
              const VTLRAWParams *rawParams, std::string *error = nullptr);

private:
  ProfileBytes m_outputProfile1;
  ProfileBytes m_outputProfile2;
  // Points at the profiles above.
  FileCorrectionContext m_context;
};
