#include "platform/pipeline/filecorrection.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/areaaverage.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/orientation.h"
#include "platform/base/platformlog.h"
#include "platform/base/scopedstage.h"
#include "platform/engine/analysisjob.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/enginesession.h"
#include "platform/io/imagereader.h"
#include "platform/io/imagewriter.h"
#include "platform/io/safefilereplacer.h"
#include "platform/looks/lookregistry.h"
#include "platform/pipeline/correctionpipeline.h"
#include "platform/pipeline/filecorrectionplan.h"
#include "platform/raw/rawenginedecoder.h"
#include "platform/raw/rawexif.h"
#include "platform/raw/vtlrawengine.h"

namespace {

// The longer side of the preview the red-eye search reads.
constexpr int kPreviewMax = 1200;

int fail(const FileCorrectionTask &task, const std::string &why) {
  if (task.error != nullptr)
    *task.error = why;
  // Callers only see -1; the log keeps the reason.
  platformWarning("cannot correct " + task.sourcePath + ": " + why);
  return -1;
}

bool lookKnown(LookRegistry *looks, const LutKey &key) {
  return looks != nullptr && looks->lookByKey(key, false) != nullptr;
}

// Whether the stack changes the picture at all.
bool hasWork(const EngineParamStack &stack, LookRegistry *looks) {
  const EngineParamRecord &layer = stack.record(0);
  if (needsCoreCorrection(layer) || needsBeautify(layer) || layer.noiseRemovalOn || layer.redeye)
    return true;
  if (layer.iInLUTstrength > 0 && lookKnown(looks, layer.inLUT))
    return true;
  if (layer.iOutLUTstrength > 0 && lookKnown(looks, layer.outLUT))
    return true;
  return hasBuiltinLooks(layer) || stack.activeLayerCount() > 1;
}

ImageDescriptor describeWorking(ImageBuffer &image) {
  ImageDescriptor out;
  const bool deep = image.bitsPerChannel == 16;
  out.depth = deep ? 1 : 0;
  out.width = image.width;
  out.height = image.height;
  out.stride = image.stride;
  out.pixelStep = image.bytesPerPixel();
  out.hasAlpha = image.channels > 3;
  // 8-bit working images are blue first, 16-bit ones red first.
  out.swapRB = !deep;
  const int sample = deep ? 2 : 1;
  for (int channel = 0; channel < 3; ++channel)
    out.channels[channel] = image.pixels + channel * sample;
  return out;
}

struct ProgressForward {
  VTLProgressCallback callback;
  void *context;
  static bool call(unsigned current, unsigned total, void *self) {
    auto *forward = static_cast<ProgressForward *>(self);
    return forward->callback(current, total, forward->context);
  }
};

} // namespace

void correctBufferInPlace(const FileCorrectionContext &context, ImageBuffer &image, EngineParamStack &stack,
                          EngineSession *session, int iso, const std::string &camera,
                          VTLProgressCallback callback, void *callbackContext) {
  if (!image.hasPixels() || !hasWork(stack, context.looks))
    return;
  const ImageDescriptor picture = describeWorking(image);
  // The opacity fade needs the uncorrected pixels.
  std::vector<std::uint8_t> original;
  if (stack.record(0).vtOpacity <= 99)
    original.assign(image.pixels, image.pixels + static_cast<std::size_t>(image.stride) * image.height);
  // A file correction is never stopped: the save job waits for it.
  const std::atomic<bool> neverStop{false};
  ProgressForward forward{callback, callbackContext};
  LayerRun run;
  if (context.libraries != nullptr)
    run.useLibraries(*context.libraries);
  run.looks = context.looks;
  run.faces = context.faces;
  run.session = session;
  run.iso = iso;
  run.cameraModel = camera;
  run.original = original.empty() ? nullptr : original.data();
  run.report = callback != nullptr;
  run.total = 10u * static_cast<unsigned>(stack.activeLayerCount());
  run.callback = callback != nullptr ? &ProgressForward::call : nullptr;
  run.context = &forward;
  run.stop = &neverStop;
  run.blueFirst = picture.swapRB;
  applyParameterStack(picture, stack, run);
}

int correctImageFile(const FileCorrectionContext &context, const FileCorrectionTask &task) {
  if (task.view == nullptr)
    return fail(task, "no parameters");
  EngineParamStack stack(kParamLayerCount);
  stack.assignFromView(*task.view);
  const std::string mimeType = outputTypeForTarget(task.targetPath);
  const bool keep16 = mimeType == "image/tiff";
  // A PNG is written without an orientation tag: only upright pixels show upright.
  const bool keepOrientation = task.keepOrientation || mimeType == "image/png";

  ImageReadRequest request;
  // Only the red-eye search reads the preview: the analysis makes it beside its other steps, and only
  // when that search runs.
  request.wantPreview = false;
  request.wantFull8 = true;
  request.wantFull16 = keep16;
  VTLRAWParams settings = task.rawParams != nullptr ? *task.rawParams : VTLRAWParams{};
  std::unique_ptr<RawEngineDecoder> raw;
  if (task.rawLibrary != nullptr && !isStandardImageExtension(task.sourcePath)) {
    raw =
        std::make_unique<RawEngineDecoder>(task.rawLibrary, task.rawParams != nullptr ? &settings : nullptr);
    request.raw = raw.get();
  }
  // A photo made read-only is left alone before any work is done on it.
  if (!isReplaceable(task.targetPath))
    return fail(task, task.targetPath + " is not writable");
  const FileIdentity readFile = fileIdentity(task.sourcePath);
  ImageReadResult source;
  ScopedStage reading("read");
  if (!readImageFile(task.sourcePath, request, source))
    return fail(task, "cannot read the source: " + source.error);
  reading.finish();
  // The written file holds one page: over its own source the other pages would be lost.
  if (source.pages > 1 && isSameFile(task.sourcePath, task.targetPath))
    return fail(task, "a TIFF file of " + std::to_string(source.pages) +
                          " pages; written over, it would keep only its first");
  // The written file has no alpha: over its own source the transparent parts would turn opaque.
  if (source.transparent && isSameFile(task.sourcePath, task.targetPath))
    return fail(task, "a photo with transparency; written over, it would lose it");

  std::unique_ptr<EngineSession> session;
  ImageBuffer preview;
  if (context.libraries != nullptr) {
    AnalysisSource analysis;
    analysis.fullSource = &source.full8;
    analysis.previewMaker = [&source, &preview]() {
      return makePreview(source.full8, kPreviewMax, preview) ? describeImage(preview) : ImageDescriptor();
    };
    analysis.iso = source.iso;
    analysis.cameraName = source.cameraText;
    analysis.noFlash = source.noFlash;
    if (!stack.faces().empty()) {
      analysis.userFaces = stack.faces().data();
      analysis.userFaceCount = static_cast<int>(stack.faces().size());
    }
    // The face search needs the pixels only until it has copied them, and its faces only at the
    // beautify step: it goes on while the photo is corrected.
    analysis.facesBesideCorrection = true;
    // Faces are found only when some layer will beautify them.
    bool beautify = false;
    for (int i = 0; i < stack.count(); ++i)
      beautify = beautify || needsBeautify(stack.record(i));
    runAnalysisJob(*context.libraries, analysis, session, beautify ? context.faces : nullptr);
  }
  preview.release();
  ImageBuffer image;
  if (source.full16.hasPixels()) {
    image = std::move(source.full16);
    source.full8.release();
  } else {
    image = std::move(source.full8);
  }

  ScopedStage correcting("correct");
  correctBufferInPlace(context, image, stack, session.get(), source.iso, source.cameraText, task.callback,
                       task.context);
  session.reset();
  correcting.finish();
  ScopedStage turning("orientation and crop");

  const CropFrame crop = task.crop != nullptr ? *task.crop : CropFrame{};
  const int turns = quarterTurns(crop) % 4;
  if (task.crop != nullptr && !orientationMatrices(1, &crop, image, nullptr))
    return fail(task, "cannot turn the image");
  // The rectangle is computed on the size before the turn.
  const int unturnedWidth = turns % 2 == 1 ? image.height : image.width;
  const int unturnedHeight = turns % 2 == 1 ? image.width : image.height;
  RectF rect = cropRectangle(crop, unturnedWidth, unturnedHeight);
  if (!keepOrientation && source.orientation != 1 &&
      !orientationMatrices(-source.orientation, nullptr, image, &rect))
    return fail(task, "cannot restore the stored orientation");
  clampCropRectangle(rect, image.width, image.height);
  turning.finish();

  const OutputSize size = outputSize(task.options, rect.width, rect.height);
  ImageWriteRequest write;
  write.sourcePath = task.sourcePath;
  write.outputPath = task.targetPath;
  write.sourceIdentity = readFile;
  write.mimeType = mimeType;
  write.jpegQuality = size.quality;
  write.cropX = rect.x;
  write.cropY = rect.y;
  write.cropWidth = static_cast<int>(rect.width);
  write.cropHeight = static_cast<int>(rect.height);
  write.resize = size.resize;
  write.targetWidth = size.width;
  write.targetHeight = size.height;
  write.keepOrientation = keepOrientation;
  write.sourceOrientation = source.orientation;
  write.softwareText = task.softwareTag;
  if (task.options != nullptr)
    write.options = *task.options;
  write.profileFolder = context.pluginFolder;
  if (context.outputProfile1 != nullptr)
    write.proPhotoProfile = *context.outputProfile1;
  if (context.outputProfile2 != nullptr)
    write.adobeProfile = *context.outputProfile2;
  // A RAW source's EXIF items stand in for the metadata the writer cannot read from the file.
  write.rawExifTags = rawEngineExifTags(raw ? raw->engine() : nullptr);
  std::string writeError;
  write.error = &writeError;
  ScopedStage writing("write");
  if (!writeImageFile(image, write))
    return fail(task, "cannot write the target: " + writeError);
  // The next photo of a batch may take this one's working image as it is.
  image.releaseForReuse();
  return 0;
}
