/*
 * Keeps one photo's edit state, its pictures and its detector record, and announces changes by
 * signals. The edit setters copy the current state, alter the copy and hand it to pushState, which
 * wraps old and new in an undo command, swaps the pointer and reports which parts differ. Pictures
 * take a separate path: setImages fetches them from the platform, renews the strip thumbnail and
 * drops cached copies that would hide them. The detector pointer and the strength-applied flag
 * share one mutex, and applyDetectedStrength writes the detected strength into the current state
 * without a command.
 */
#include "document/vtlimage.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QUndoStack>

#include "document/basecommand.h"
#include "document/facerecords.h"
#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "document/stackmanager.h"
#include "model/qvtlparams.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/paramoperations.h"

namespace {

// Doubles as a marker: pushState recognises a slider move by this text alone.
const QString kUberText = QStringLiteral("uber");

// Pointers are compared first, so null against null is equal and null against a value differs.
// Slider position and bias count as well as the parameters.
bool uberDiffers(const QSharedPointer<UberParams> &a, const QSharedPointer<UberParams> &b) {
  if (a == b)
    return false;
  if (a.isNull() || b.isNull())
    return true;
  return paramsDiffer(*a, *b) || a->uberStrength != b->uberStrength || a->uberBias != b->uberBias;
}

bool rawDiffers(const QSharedPointer<VTLRAWParams> &a, const QSharedPointer<VTLRAWParams> &b) {
  if (a == b)
    return false;
  if (a.isNull() || b.isNull())
    return true;
  return rawParamsDiffer(*a, *b);
}

bool presetDiffers(const QSharedPointer<Preset> &a, const QSharedPointer<Preset> &b) {
  if (a == b)
    return false;
  if (a.isNull() || b.isNull())
    return true;
  return *a != *b;
}

} // namespace

// With deleteLater the photo outlives its last reference until the event loop runs, so a signal
// handler still working on it can finish.
SharedVtlImage makeSharedVtlImage(VtlImage *image) {
  return SharedVtlImage(image, &QObject::deleteLater);
}

// The initial state is filled in directly, without pushState, so it is no undo step.
VtlImage::VtlImage(const QString &filePath, QObject *parent)
    : Undoable(parent), m_filePath(filePath), m_state(new VtlImageState()),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  registerFaceMetaTypes();
  qRegisterMetaType<SharedVtlImageState>("SharedVtlImageState");
  resetRawParams(*m_state->rawParams);
  m_stackManager = new StackManager(this);
}

// The loader frees the record when it releases the platform; a photo closed before it ever loaded
// still holds the one it was opened with.
VtlImage::~VtlImage() {
  delete m_detector;
}

// The clock is read once per pushState to stamp the command; an empty function brings back the
// system time.
void VtlImage::setClock(Clock clock) {
  m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

QUndoStack *VtlImage::undoStack() const {
  return m_stackManager->undoStack();
}

bool VtlImage::strengthApplied() {
  QMutexLocker locker(&m_detectorMutex);
  return m_strengthApplied;
}

// The command is built while m_state still holds the old state, since it needs both sides.
// Receivers of stateChanged run before the swap, those of requestStateChange after it.
void VtlImage::pushState(const SharedVtlImageState &state, const QString &text, PushOption option) {
  if (state.isNull())
    return;
  auto *command = new BaseCommand<VtlImageState>(this, state, m_state, text, option, m_clock());
  emit stateChanged(command, option);
  // Commands that enter no history stay with the image; the stack manager owns the others.
  if (option == NO_UNDO)
    delete command;

  // Every change but a slider move makes the reinstated values the slider's new base, at the slider's
  // current position.
  if (text != kUberText && state->uberParams && state->preset) {
    // At slider position 100 the bias becomes 0, at 60 it becomes -40.
    state->uberParams->uberBias = state->uberParams->uberStrength - 100;
    // The cast assigns just the parameter part, so the slider position and the bias set above
    // survive.
    static_cast<VTLParams &>(*state->uberParams) = state->preset->paramsBlock(0);
    QMutexLocker locker(&m_detectorMutex);
    // The base now holds the preset's own strength, so the next applyDetectedStrength has to fill
    // it in again.
    m_strengthApplied = false;
  }

  // The old state stays referenced for the comparisons below, which tell receivers what to
  // refresh.
  const SharedVtlImageState previous = m_state;
  m_state = state;

  StateProperties props;
  if (uberDiffers(previous->uberParams, state->uberParams))
    props |= UBER;
  if (rawDiffers(previous->rawParams, state->rawParams))
    props |= RAW;
  if (presetDiffers(previous->preset, state->preset))
    props |= CORRECTIONS;
  if (previous->cropSettings != state->cropSettings)
    props |= CROP;
  emit requestStateChange(m_state, static_cast<int>(props));
}

// Setters write through the copy's preset and uberParams, so copying a VtlImageState must not
// leave these shared with the current state; otherwise an edit would alter the old state too.
SharedVtlImageState VtlImage::copyState() const {
  return SharedVtlImageState(new VtlImageState(*m_state));
}

void VtlImage::setIndex(int index) {
  if (index == m_index)
    return;
  m_index = index;
  emit requestIndexChange(index);
}

// The editing flag is remembered while there is no platform and passed on here once one arrives.
void VtlImage::setPlatform(QVTLPlatform *platform) {
  m_platform = platform;
  if (m_platform != nullptr)
    m_platform->setEditing(m_edited);
}

void VtlImage::setEdited(bool edited) {
  m_edited = edited;
  if (m_platform != nullptr)
    m_platform->setEditing(edited);
}

void VtlImage::setCropSettings(const CropSettings &settings, PushOption opt) {
  if (settings == m_state->cropSettings)
    return;
  SharedVtlImageState next = copyState();
  next->cropSettings = settings;
  pushState(next, QStringLiteral("crop"), opt);
}

// Presets are compared by pointer, so another object with equal values still makes a step. One
// with a group puts the slider at 100, from which pushState derives bias 0 for any text but the
// slider's.
void VtlImage::setPreset(const QSharedPointer<Preset> &preset, const QString &cmdId, PushOption opt) {
  if (preset.isNull() || preset == m_state->preset)
    return;
  SharedVtlImageState next = copyState();
  next->preset = preset;
  if (preset->hasGroup())
    next->uberParams->uberStrength = 100;
  pushState(next, cmdId, opt);
  // Announced after pushState, so receivers already find the preset in the current state.
  if (preset->hasGroup() && preset != m_latestPersistentPreset) {
    m_latestPersistentPreset = preset;
    emit requestLatestPersistentPresetChange(preset);
  }
}

void VtlImage::setCorrectionParams(const VTLParams &params, const QString &cmdId, PushOption opt) {
  if (!paramsDiffer(params, m_state->preset->paramsBlock(0)))
    return;
  SharedVtlImageState next = copyState();
  next->preset->paramsBlock(0) = params;
  // An edited preset no longer counts as a stored one.
  next->preset->setGroup(nullptr);
  pushState(next, cmdId, opt);
}

void VtlImage::setCorrectionParamsGF(const QVTLParams &paramsStack, const QString &id, PushOption opt) {
  if (paramsStack == *m_state->preset->params())
    return;
  SharedVtlImageState next = copyState();
  next->preset->params()->copyValues(paramsStack);
  next->preset->setGroup(nullptr);
  pushState(next, id, opt);
}

// Null never replaces existing RAW parameters. The pointer itself is stored, not a copy, so the
// caller shares the object with the state.
void VtlImage::setCorrectionParamsRaw(const QSharedPointer<VTLRAWParams> &params) {
  const QSharedPointer<VTLRAWParams> &current = m_state->rawParams;
  if (!current.isNull() && (params.isNull() || rawParamsEqual(*params, *current)))
    return;
  SharedVtlImageState next = copyState();
  next->rawParams = params;
  next->preset->setGroup(nullptr);
  pushState(next, QStringLiteral("RAWParams"), NEW_STEP);
}

// Scales from the base kept in uberParams, not from the values now shown, so successive moves do
// not compound. If scaling changes nothing, the new position is not stored either.
void VtlImage::setUberValue(int value, PushOption opt, bool reset) {
  QSharedPointer<UberParams> uber(new UberParams(*m_state->uberParams));
  uber->uberStrength = value;
  if (reset)
    uber->uberBias = 0;
  const VTLParams scaled = scaleByUberStrength(*uber);
  if (!paramsDiffer(scaled, m_state->preset->paramsBlock(0)))
    return;
  SharedVtlImageState next = copyState();
  next->uberParams = uber;
  next->preset->paramsBlock(0) = scaled;
  next->preset->setGroup(nullptr);
  // Any other text would make pushState take the scaled values as the new base.
  pushState(next, kUberText, opt);
}

// Working and cached pictures share this index. A combination of types has no slot and gives -1.
int VtlImage::slotOf(int imageType) {
  switch (imageType) {
  case LOWRES_ORIGINAL:
    return 0;
  case FULLRES_ORIGINAL:
    return 1;
  case LOWRES_CORRECTED:
    return 2;
  case FULLRES_CORRECTED:
    return 3;
  default:
    return -1;
  }
}

void VtlImage::setImages(int changedImages) {
  struct Source {
    ImageType type;
    bool original;
    bool fullRes;
  };
  static const Source order[] = {{FULLRES_ORIGINAL, true, true},
                                 {LOWRES_ORIGINAL, true, false},
                                 {FULLRES_CORRECTED, false, true},
                                 {LOWRES_CORRECTED, false, false}};
  bool previewCorrectedFromPlatform = false;
  for (const Source &source : order) {
    if ((changedImages & source.type) == 0)
      continue;
    QImage &working = m_images[slotOf(source.type)];
    if (m_platform == nullptr) {
      working = QImage();
      continue;
    }
    m_platform->image(&working, source.original, source.fullRes);
    if (source.type == LOWRES_CORRECTED)
      previewCorrectedFromPlatform = true;
  }
  // Drawn from the working picture just fetched, and skipped when the platform is gone.
  if (previewCorrectedFromPlatform)
    createAndCacheThumbnail();
  // A leftover copy would win in cachedImage and hide the new picture.
  deleteCachedImages(changedImages);
  emit requestImageChange(changedImages);
  if ((changedImages & FULLRES_ORIGINAL) != 0)
    emit requestImageReadyForPrint();
}

void VtlImage::setImageSizes(const QSize &fullRes, const QSize &lowRes) {
  if (fullRes == m_fullResSize && lowRes == m_lowResSize)
    return;
  m_fullResSize = fullRes;
  m_lowResSize = lowRes;
  emit requestImageSizeChange();
}

void VtlImage::setLoadStatus(LoadStatus status) {
  if (status == m_loadStatus)
    return;
  m_loadStatus = status;
  emit requestLoadStatusChange(status);
}

// The previous record is not freed here; the destructor deletes whichever is held last. A new
// record may bring another strength, so the base must take it up again.
void VtlImage::setDetector(VTLDetector *detector) {
  QMutexLocker locker(&m_detectorMutex);
  m_detector = detector;
  m_strengthApplied = false;
}

void VtlImage::setImageModel(ImageModel *model) {
  if (model == m_imageModel)
    return;
  // Without this, crop changes in the former model would go on redrawing the thumbnail.
  if (m_imageModel != nullptr)
    disconnect(m_imageModel, nullptr, this, nullptr);
  m_imageModel = model;
  if (model != nullptr) {
    connect(model, &ImageModel::requestCropChange, this, &VtlImage::createAndCacheThumbnail);
    connect(model, &ImageModel::requestTransformChange, this, &VtlImage::createAndCacheThumbnail);
  }
  emit requestImageModelChange(model);
}

void VtlImage::setSFBFacesModel(SFBFacesModel *model) {
  if (model == m_sfbFacesModel)
    return;
  m_sfbFacesModel = model;
  emit requestSFBFacesModelChange(model);
}

void VtlImage::setShouldComputeFullRes(bool shouldCompute) {
  if (shouldCompute == m_shouldComputeFullRes)
    return;
  m_shouldComputeFullRes = shouldCompute;
  emit requestShouldComputeFullResChange(shouldCompute);
}

void VtlImage::setAvailableImages(int availableImages) {
  if (availableImages == m_availableImages)
    return;
  m_availableImages = availableImages;
  emit requestAvailableImagesChange(availableImages);
}

void VtlImage::setVisibilityStatus(VisibilityStatus status) {
  if (status == m_visibility)
    return;
  m_visibility = status;
  emit requestVisibilityStatusChange(status);
}

void VtlImage::cacheImages() {
  deleteCachedImages(ALL_IMAGES);
  static const ImageType order[] = {FULLRES_ORIGINAL, LOWRES_ORIGINAL, FULLRES_CORRECTED, LOWRES_CORRECTED};
  bool copied = false;
  for (ImageType type : order) {
    const QImage &working = m_images[slotOf(type)];
    // Pictures without this tag stay uncopied and are served from the working slot.
    if (working.text(QStringLiteral("owned")) != QLatin1String("platform"))
      continue;
    // copy() duplicates the pixels, so the cached picture does not depend on the working one's
    // buffer.
    m_cachedImages[slotOf(type)] = std::make_unique<QImage>(working.copy());
    copied = true;
  }
  if (copied)
    emit requestImageChange(ALL_IMAGES);
}

void VtlImage::deleteCachedImages(int imageTypes) {
  for (int type : {LOWRES_ORIGINAL, FULLRES_ORIGINAL, LOWRES_CORRECTED, FULLRES_CORRECTED}) {
    if ((imageTypes & type) != 0)
      m_cachedImages[slotOf(type)].reset();
  }
}

// Fills just the cached slots; the working pictures stay as they are, and the next setImages for
// these types removes the preview.
void VtlImage::showQuickPreview(const QImage &picture) {
  if (picture.isNull())
    return;
  m_cachedImages[slotOf(LOWRES_ORIGINAL)] = std::make_unique<QImage>(picture);
  m_cachedImages[slotOf(LOWRES_CORRECTED)] = std::make_unique<QImage>(picture);
  emit requestImageChange(LOWRES_ORIGINAL | LOWRES_CORRECTED);
}

// A cached copy takes precedence over the working picture; an unknown type gives a null image.
QImage VtlImage::cachedImage(int imageType) const {
  const int slot = slotOf(imageType);
  if (slot < 0)
    return QImage();
  return m_cachedImages[slot] ? *m_cachedImages[slot] : m_images[slot];
}

// Announces every call, even when the list is equal.
void VtlImage::setSFBFaces(const QList<VTL_FACE> &sfbFaces) {
  m_faces = sfbFaces;
  emit requestSfbFacesChange(m_faces);
}

void VtlImage::setLoadPriority(int iLoadPriority) {
  m_loadPriority = iLoadPriority;
}

// The detected value counts only when ASSOn is set and the record marks it valid; otherwise the
// layer's own strength does.
int VtlImage::effectiveStrength() {
  const VTLParams &layer = m_state->preset->paramsBlock(0);
  QMutexLocker locker(&m_detectorMutex);
  if (layer.ASSOn && m_detector != nullptr && m_detector->autoStrengthValid)
    return m_detector->autoStrength;
  return layer.strength;
}

void VtlImage::applyDetectedStrength() {
  // Called before locking, because effectiveStrength takes the same mutex.
  const int strength = effectiveStrength();
  m_state->preset->paramsBlock(0).strength = strength;
  QMutexLocker locker(&m_detectorMutex);
  // The base takes the strength once per reset of the flag. If it became 40 and a slider move then
  // brought the layer to 20, a later call must not turn 20 into the base.
  if (!m_strengthApplied) {
    m_state->uberParams->strength = strength;
    m_strengthApplied = true;
  }
}

// On false, rgb is left untouched; a null rgb merely asks whether a colour is known.
bool VtlImage::backgroundRgb(int *rgb) {
  QMutexLocker locker(&m_detectorMutex);
  if (m_detector == nullptr || !m_detector->backgroundValid)
    return false;
  if (rgb != nullptr)
    *rgb = static_cast<int>(m_detector->backgroundRgb);
  return true;
}

bool VtlImage::createAndCacheThumbnail() {
  const QImage &preview = m_images[slotOf(LOWRES_CORRECTED)];
  if (preview.isNull() || m_imageModel == nullptr || m_filePath.isEmpty())
    return false;
  const QRectF crop = m_imageModel->lowResCropRect();
  // A model without sizes yet has no crop to frame.
  if (crop.width() <= 0.0 || crop.height() <= 0.0)
    return false;
  const float aspect = static_cast<float>(crop.width() / crop.height());
  // The longer side is 200: a 300 x 200 crop gives 200 x 133, a 200 x 300 crop 133 x 200. An
  // aspect below 0.005 truncates the width to 0, which the next check rejects.
  const QSize canvas = 1.0f > aspect ? QSize(static_cast<int>(200.0f * aspect), 200)
                                     : QSize(200, static_cast<int>(200.0f / aspect));
  if (canvas.isEmpty())
    return false;

  // Made at the screen's pixel ratio: the strip shows it pixel for pixel on a high-density screen too.
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(canvas * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is read for scaling.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF fitted = crop.size().scaled(QSizeF(canvas), Qt::KeepAspectRatio);
    const qreal factor = fitted.width() / crop.width();
    // Centres the crop. For 300 x 200 on 200 x 133 the factor is 0.665 and the fitted width 199.5,
    // leaving a margin of 0.25 on each side.
    painter.translate((canvas.width() - factor * crop.width()) / 2.0 - factor * crop.x(),
                      (canvas.height() - factor * crop.height()) / 2.0 - factor * crop.y());
    painter.scale(factor, factor);
    // Set before the view transform is added, so the clip is in crop coordinates and does not turn
    // with the picture.
    painter.setClipRect(crop);
    const QTransform view = m_imageModel->transform();
    // Painter steps apply to the picture in reverse: first the view, then this shift. A quarter
    // turn can map a 300 x 200 picture to x from -200 to 0; the shift moves it back to start at 0.
    painter.translate(-view.mapRect(QRectF(preview.rect())).topLeft());
    // True combines the view with the steps above; false would discard scale and position.
    painter.setTransform(view, true);
    painter.drawImage(QPointF(0.0, 0.0), preview);
  }
  // The integer part comes first: width 200 gives 94 and width 133 gives 62, which at ratio 2
  // become 188 and 124 pixels.
  QPixmap thumbnail =
      pixmap.scaledToWidth(qRound(canvas.width() * 94 / 200 * ratio), Qt::SmoothTransformation);
  thumbnail.setDevicePixelRatio(ratio);
  // Lookups must use this same form of the path. The cache may evict the entry later, so a
  // receiver can find it missing.
  const QString key = QDir::toNativeSeparators(m_filePath);
  if (!QPixmapCache::insert(key, thumbnail))
    return false;
  emit requestThumbChanged(key);
  return true;
}
