#pragma once

#include <string>

#include "platform/base/cropframe.h"
#include "platform/base/progresscallback.h"
#include "platform/colour/colourprofile.h"
#include "platform/engine/engineview.h"
#include "platform/params/exportoptions.h"
#include "platform/params/vtlrawparams.h"

class CorrectionLibraries;
class EngineParamStack;
class EngineSession;
class FaceEngineAdapter;
class LookRegistry;
struct ImageBuffer;

// What a file correction uses of its platform object: the libraries, looks and face adapter, the
// folders and the two output profiles. Nothing of the loaded image is touched.
struct FileCorrectionContext {
  const CorrectionLibraries *libraries = nullptr;
  LookRegistry *looks = nullptr;
  FaceEngineAdapter *faces = nullptr;
  std::string pluginFolder;
  std::string tempFolder;
  const ProfileBytes *outputProfile1 = nullptr;
  const ProfileBytes *outputProfile2 = nullptr;
};

// What one file correction is asked to do.
struct FileCorrectionTask {
  std::string sourcePath;
  std::string targetPath;
  const EngineView *view = nullptr;
  const ExportOptions *options = nullptr;
  const CropFrame *crop = nullptr;
  bool keepOrientation = true;
  std::string softwareTag;
  VTLProgressCallback callback = nullptr;
  void *context = nullptr;
  // The process's RAW library and the image's RAW settings, or null.
  void *rawLibrary = nullptr;
  const VTLRAWParams *rawParams = nullptr;
  // Receives why the correction failed, when given.
  std::string *error = nullptr;
};

// Reads the source at full size, analyses it into a private session, corrects it, turns it by the crop
// frame, crops, resizes and writes it with its metadata and output colour space. 0 when the file was
// written, -1 otherwise (the target is then left as it was).
int correctImageFile(const FileCorrectionContext &context, const FileCorrectionTask &task);

// Corrects a working image in place with a stack (layer 0 on the whole picture, then the local layers),
// unless the stack asks for nothing. Progress goes to the callback when one is given.
void correctBufferInPlace(const FileCorrectionContext &context, ImageBuffer &image, EngineParamStack &stack,
                          EngineSession *session, int iso, const std::string &camera,
                          VTLProgressCallback callback, void *callbackContext);
