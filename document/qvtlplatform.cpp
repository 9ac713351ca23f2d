/*
 * Wraps one platform object so that Qt code can call it with Qt types. Methods that take
 * parameters fill an EngineView on the stack from a QVTLParams, turn strings into UTF-8 arrays and
 * make one engine call while these locals are alive. Pictures travel the other way: a descriptor
 * gives the layout, the pixels are copied, and the copy becomes a QImage that owns its memory.
 * Engine result codes are passed on unchanged, with 0 for success; the codes added here are -1
 * and, where an image is needed, -3.
 */
#include "document/qvtlplatform.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QSysInfo>
#include <QTransform>

#include "document/facerecords.h"
#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/base/platformlog.h"
#include "platform/ivtlplatform.h"
#include "platform/raw/vtlrawengine.h"

namespace {

// Key of a text entry set on the pictures made here. Its value is "app", or "platform" for a plain
// copy whose red and blue were not exchanged.
const QString kOwnedKey = QStringLiteral("owned");

// A private copy of 8-bit pixels laid out as the platform describes them; null for layouts that are
// not 8-bit with 3 or 4 bytes per pixel.
QImage copyPixels(const std::uint8_t *pixels, int width, int height, int stride, int pixelStep, bool hasAlpha,
                  bool swapRB) {
  if (pixels == nullptr || width <= 0 || height <= 0)
    return QImage();
  QImage copy;
  if (hasAlpha && pixelStep == 4) {
    // The wrapper only borrows the pixels, so both branches must end in a deep copy: rgbSwapped()
    // on a const image builds a new one, and copy() duplicates it.
    const QImage wrapper(pixels, width, height, stride, QImage::Format_RGBA8888_Premultiplied);
    copy = swapRB ? wrapper.rgbSwapped() : wrapper.copy();
  } else if (pixelStep == 4) {
    // On a little-endian machine Format_RGB32 lies in memory as blue, green, red and a fourth
    // byte, so these pixels are copied as they are, without exchanging channels one by one.
    if (swapRB && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
      // Blue, green, red and a fourth byte: the native opaque 32-bit layout.
      copy = QImage(pixels, width, height, stride, QImage::Format_RGB32).copy();
    } else {
      const QImage wrapper(pixels, width, height, stride, QImage::Format_RGBX8888);
      copy = swapRB ? wrapper.rgbSwapped() : wrapper.copy();
    }
    // Opaque formats need the fourth byte at 255 whatever the platform left there.
    // Both layouts used here keep that byte last in memory.
    for (int y = 0; y < copy.height(); ++y) {
      std::uint8_t *row = copy.scanLine(y);
      for (int x = 0; x < width; ++x)
        row[4 * x + 3] = 255;
    }
  } else if (pixelStep == 3) {
    // The stride has to be given: without it QImage expects rows padded to 4 bytes, so 5 pixels
    // would be read as 16 bytes a row where a packed buffer has 15.
    const QImage wrapper(pixels, width, height, stride, QImage::Format_RGB888);
    copy = swapRB ? wrapper.rgbSwapped() : wrapper.copy();
  } else {
    return QImage();
  }
  if (!copy.isNull())
    copy.setText(kOwnedKey, swapRB ? QStringLiteral("app") : QStringLiteral("platform"));
  return copy;
}

// A private copy in the native opaque layout (blue, green, red and a fourth byte) becomes the picture
// itself, without a second copy; the picture frees it. Null, with the copy left as it was, for any other
// layout.
QImage adoptOpaqueCopy(ImageBuffer &copy, bool hasAlpha, bool swapRB) {
  // Format_RGB32 matches the buffer only for blue, green, red and a fourth byte on a little-endian
  // machine, and QImage needs rows of 32-bit pixels to start on 4-byte boundaries. These tests
  // come before the move, so a refused buffer still has its pixels for copyPixels.
  if (hasAlpha || !swapRB || QSysInfo::ByteOrder != QSysInfo::LittleEndian || copy.bytesPerPixel() != 4 ||
      copy.bitsPerChannel != 8 || copy.stride % 4 != 0)
    return QImage();
  // The buffer moves to the heap because the picture, and other QImages sharing its pixels, may
  // live on after the caller's buffer is gone.
  auto *owner = new (std::nothrow) ImageBuffer();
  if (owner == nullptr)
    return QImage();
  *owner = std::move(copy);
  // Opaque formats need the fourth byte at 255 whatever the platform left there.
  for (int y = 0; y < owner->height; ++y) {
    std::uint8_t *row = owner->row(y);
    for (int x = 0; x < owner->width; ++x)
      row[4 * x + 3] = 255;
  }
  // QImage calls this when the last picture sharing the pixels goes away, so the buffer must not
  // be deleted anywhere else once the picture exists.
  const auto release = [](void *info) { delete static_cast<ImageBuffer *>(info); };
  QImage picture(owner->pixels, owner->width, owner->height, owner->stride, QImage::Format_RGB32, release,
                 owner);
  // A QImage that could not be made does not run the release function. The pixels therefore go
  // back to the caller and the empty holder is deleted here.
  if (picture.isNull()) {
    copy = std::move(*owner);
    delete owner;
    return QImage();
  }
  // Setting a text detaches the image; that costs no pixel copy while this picture is the only
  // holder, so it is done before the picture is handed on.
  picture.setText(kOwnedKey, QStringLiteral("app"));
  return picture;
}

QImage copyDescribed(const ImageDescriptor &image) {
  // Only depth 0 is taken; copyPixels then reads the first channel pointer as interleaved pixels.
  if (image.depth != 0)
    return QImage();
  return copyPixels(image.channels[0], image.width, image.height, image.stride, image.pixelStep,
                    image.hasAlpha, image.swapRB);
}

// The transform of an EXIF orientation code; anything but 2 to 8 leaves the picture as stored.
QImage orientUpright(const QImage &image, int orientation) {
  // Codes 5 and 7 combine this turn with a mirroring. In a picture H pixels high, the turn takes
  // the pixel (x, y) to (H-1-y, x); mirroring left to right then gives (y, x), the transposition
  // that code 5 asks for. Code 7 mirrors top to bottom instead and gives the transposition about
  // the other diagonal.
  const QTransform clockwise = QTransform().rotate(90);
  switch (orientation) {
  case 2:
    return image.mirrored(true, false);
  case 3:
    return image.transformed(QTransform().rotate(180), Qt::FastTransformation);
  case 4:
    return image.mirrored(false, true);
  case 5:
    return image.transformed(clockwise, Qt::FastTransformation).mirrored(true, false);
  case 6:
    return image.transformed(clockwise, Qt::FastTransformation);
  case 7:
    return image.transformed(clockwise, Qt::FastTransformation).mirrored(false, true);
  case 8:
    return image.transformed(QTransform().rotate(-90), Qt::FastTransformation);
  default:
    return image;
  }
}

// Puts the user's faces into a view for the length of one platform call.
struct FacesInView {
  // The view receives a pointer into `records`, so this object must be a named local that lives
  // until the engine call has returned; a temporary would leave the pointer dangling. No faces
  // gives a null pointer and a count of 0.
  FacesInView(EngineView &view, const QList<VTL_FACE> &faces) : records(toEngineFaces(faces)) {
    view.faces = records.empty() ? nullptr : records.data();
    view.faceCount = static_cast<int>(records.size());
  }
  std::vector<VTL_FACE> records;
};

void logPlatformWarning(const char *message) {
  qWarning().noquote() << "VTLPlatform:" << message;
}

} // namespace

QVTLPlatform::QVTLPlatform(Modes modes, QObject *parent)
    : QVTLPlatform(Environment::appId(), Environment::pluginFolder(), Environment::tempFolder(),
                   Environment::looksFolder(), modes, parent) {}

QVTLPlatform::QVTLPlatform(const char *appId, const QString &pluginFolder, const QString &tempFolder,
                           const QString &looksFolder, Modes modes, QObject *parent)
    : QObject(parent) {
  // The platform's warnings (a look file that cannot be read) go to the program's log, not only stderr.
  static std::once_flag routed;
  // The handler is installed once per process, however many facades are made.
  std::call_once(routed, [] { setPlatformLogHandler(&logPlatformWarning); });
  const QByteArray plugins = pluginFolder.toUtf8();
  const QByteArray temp = tempFolder.toUtf8();
  const QByteArray looks = looksFolder.toUtf8();
  // The three named arrays above keep the UTF-8 text alive for the whole call. A null result is
  // kept as it is, and the other methods test for it.
  m_engine =
      VTLPlatform_Create(appId != nullptr ? appId : "", plugins.constData(), temp.constData(),
                         looks.constData(), modes.testFlag(LOWRES_ONLY), modes.testFlag(LOWRES_PRECALC));
  // Single-threaded work is no argument of the creation, unlike the two preview modes, so it is
  // set on the finished object.
  if (m_engine != nullptr && modes.testFlag(SINGLETHREADED_VTL))
    m_engine->setSingleThreaded(true);
}

// Ownership passes to the facade: its destructor releases the engine.
QVTLPlatform::QVTLPlatform(IVTLPlatform *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

QVTLPlatform::~QVTLPlatform() {
  if (m_engine != nullptr)
    m_engine->release();
}

QVTLPlatform *QVTLPlatform::createLowResClone(Modes modes) const {
  IVTLPlatform *clone = nullptr;
  if (m_engine != nullptr)
    clone =
        VTLPlatform_CreateLowRes(m_engine, 1200, modes.testFlag(LOWRES_ONLY), modes.testFlag(LOWRES_PRECALC));
  // The caller gets a facade even when no clone was made, so it must ask hasEngine() instead of
  // testing the pointer, and it must delete the facade, which has no parent.
  return new QVTLPlatform(clone);
}

int QVTLPlatform::loadImage(const QString &path, int previewSize, const float *reserved, void *rawLibrary,
                            const VTLRAWParams *rawParams, const QList<VTL_FACE> &faces) {
  if (m_engine == nullptr)
    return -1;
  // A load starts from a newly built parameter set; of the user's work only the faces are put into
  // its view.
  QVTLParams params(kParamLayerCount);
  EngineView view;
  params.engineView(view);
  const FacesInView faceRecords(view, faces);
  // Replaces a null `reserved`, so the engine receives a valid pointer to 1.0 that lasts until the
  // call returns.
  const float one = 1.0f;
  const QByteArray pathUtf8 = path.toUtf8();
  return m_engine->loadImage(pathUtf8.constData(), &view, previewSize, reserved != nullptr ? reserved : &one,
                             rawLibrary, rawParams);
}

int QVTLPlatform::applyCorrections(QVTLParams *params, VTLDetector *detector, bool fullRes) {
  // There is no early return for a missing engine or null parameters, because the detector's flag
  // below has to be cleared on those paths too. One request to analyse again thus lasts for one
  // call.
  int result = -1;
  if (m_engine != nullptr && params != nullptr) {
    EngineView view;
    params->engineView(view);
    result = m_engine->applyCorrections(&view, detector, fullRes);
  }
  if (detector != nullptr)
    detector->forceAnalysis = false;
  return result;
}

int QVTLPlatform::applyCorrectionsAsync(QVTLParams *params) {
  if (m_engine == nullptr || params == nullptr)
    return -1;
  EngineView view;
  params->engineView(view);
  // The facade's own address goes along as the context, from which the static callback finds the
  // object whose signal it emits.
  return m_engine->applyCorrectionsAsync(&view, &QVTLPlatform::progressCallback, this);
}

bool QVTLPlatform::progressCallback(unsigned current, unsigned total, void *context) {
  auto *facade = static_cast<QVTLPlatform *>(context);
  // This runs on the thread that calls back. Receivers living in another thread get the signal
  // queued when they use Qt's automatic connection type.
  emit facade->progress(static_cast<int>(current), static_cast<int>(total));
  return false;
}

int QVTLPlatform::commitResult(bool fullRes) {
  return m_engine != nullptr ? m_engine->commitResult(fullRes) : -1;
}

QString QVTLPlatform::correctedTargetPath(const QString &targetPath) {
  // The separators are unified first, so that the search for the last one below finds it whichever
  // kind of slash the path was given with.
  const QString target = QDir::toNativeSeparators(targetPath);
  const int nameStart = target.lastIndexOf(QDir::separator()) + 1;
  const int dot = target.lastIndexOf(QLatin1Char('.'));
  // A dot before the name belongs to a folder: in "/a.b/photo" the dot is at 2 and the name starts
  // at 5, so the result is "/a.b/photo.jpg". With no dot at all the index is -1, which is below
  // every possible start of a name.
  if (dot < nameStart)
    return target + QStringLiteral(".jpg");
  static const QStringList known = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
                                    QStringLiteral("tiff"), QStringLiteral("png")};
  // Only the comparison is in lower case: "Scan.TIFF" is returned with its extension as written,
  // while "shot.final.bmp" goes on and becomes "shot.final.jpg".
  if (known.contains(target.mid(dot + 1).toLower()))
    return target;
  return target.left(dot) + QStringLiteral(".jpg");
}

int QVTLPlatform::correctFile(const QString &sourcePath, const QString &targetPath, QVTLParams *params,
                              int first, const ExportOptions *options, const CropFrame *crop,
                              bool keepOrientation, const QString &software, int value1, int value2,
                              void *rawLibrary, const VTLRAWParams *rawParams, const QList<VTL_FACE> &faces) {
  if (m_engine == nullptr || params == nullptr)
    return -1;
  const QByteArray source = sourcePath.toUtf8();
  // The file written may have another name than the one asked for; a caller that needs it
  // afterwards gets the same name from correctedTargetPath().
  const QByteArray target = correctedTargetPath(targetPath).toUtf8();
  const QByteArray softwareUtf8 = software.toUtf8();
  EngineView view;
  params->engineView(view);
  const FacesInView faceRecords(view, faces);
  return m_engine->correctFile(source.constData(), target.constData(), &view, first, options, crop,
                               keepOrientation, softwareUtf8.constData(), nullptr, nullptr, value1, value2,
                               rawLibrary, rawParams);
}

void QVTLPlatform::setEditing(bool editing) {
  // Only changes reach the engine. As m_editing starts as false, a first setEditing(false) sends
  // nothing.
  if (editing == m_editing)
    return;
  m_editing = editing;
  if (m_engine != nullptr)
    m_engine->setEditing(editing);
}

std::size_t QVTLPlatform::spareBytes() {
  return m_engine != nullptr ? m_engine->spareBytes() : 0;
}

QString QVTLPlatform::lastCorrectFileError() {
  if (m_engine == nullptr)
    return QStringLiteral("the correction libraries could not be loaded");
  return QString::fromStdString(m_engine->lastCorrectFileError());
}

int QVTLPlatform::image(QImage *out, bool original, bool fullRes) {
  if (m_engine == nullptr || out == nullptr)
    return -1;
  // The descriptor is used for the alpha and channel-order flags and to learn whether there is an
  // image; the size and stride come from the copied buffer.
  ImageDescriptor described;
  const int result = m_engine->getImage(&described, original, fullRes);
  if (result != 0)
    return result;
  // Having no image is not a failure: the output becomes a null picture with result 0, so callers
  // must also test isNull().
  if (described.isEmpty()) {
    *out = QImage();
    return 0;
  }
  // The described pixels may be rewritten by a correction at any moment: copy them under the
  // platform's image lock instead of reading them through the descriptor.
  ImageBuffer copy;
  if (m_engine->copyImage(original, fullRes, copy) != 0 || !copy.hasPixels() || copy.bitsPerChannel != 8)
    return -1;
  // Tried first because it saves a second copy, 96 million bytes for 6000 x 4000 pixels of 4
  // bytes. When it answers null the buffer still holds its pixels for the general conversion.
  QImage converted = adoptOpaqueCopy(copy, described.hasAlpha, described.swapRB);
  if (converted.isNull())
    converted = copyPixels(copy.pixels, copy.width, copy.height, copy.stride, copy.bytesPerPixel(),
                           described.hasAlpha, described.swapRB);
  if (converted.isNull())
    return -1;
  *out = converted;
  return 0;
}

QSize QVTLPlatform::fullResSize() {
  ImageDescriptor described;
  if (m_engine == nullptr || m_engine->getImage(&described, true, true) != 0)
    return QSize(0, 0);
  return QSize(described.width, described.height);
}

QSize QVTLPlatform::lowResSize() {
  ImageDescriptor described;
  if (m_engine == nullptr || m_engine->getImage(&described, true, false) != 0)
    return QSize(0, 0);
  return QSize(described.width, described.height);
}

bool QVTLPlatform::hasImage() {
  // The original at full size alone decides whether there is an image.
  const QSize size = fullResSize();
  return size.width() >= 1 && size.height() >= 1;
}

int QVTLPlatform::beautifyFaces(VTL_FACE **faces, int *count) {
  // hasImage() is false without an engine, so this check also guards the call below against a null
  // m_engine.
  if (!hasImage())
    return -3;
  return m_engine->getBeautifyFaces(faces, count);
}

int QVTLPlatform::faeFaceRects(const EngineFaceRecord **records, int *count) {
  if (!hasImage())
    return -3;
  return m_engine->getFaeFaceRects(records, count);
}

int QVTLPlatform::histograms(std::uint8_t out[4][256], const CropFrame *crop, bool original) {
  if (!hasImage())
    return -3;
  return m_engine->getHistograms(out, crop, original, 0);
}

int QVTLPlatform::setBeautifyFace(const VTL_FACE *face) {
  return m_engine != nullptr ? m_engine->setBeautifyFace(face) : -1;
}

int QVTLPlatform::addFace(VTL_FACE *face, int count) {
  if (count != 1 || face == nullptr || m_engine == nullptr)
    return -1;
  VTL_FACE *known = nullptr;
  int knownCount = 0;
  // Used when the engine cannot list its faces. Otherwise the new id is one above the largest
  // known, so ids 2 and 4 give 5, and an empty list gives 2.
  std::uint32_t id = 1;
  if (m_engine->getBeautifyFaces(&known, &knownCount) == 0) {
    std::uint32_t largest = 1;
    for (int i = 0; known != nullptr && i < knownCount; ++i)
      largest = std::max(largest, static_cast<std::uint32_t>(known[i].id));
    id = largest + 1;
  }
  // The id and the box are written into the caller's record, which is how the caller learns them.
  // This happens before the engine is asked, so they are changed even if it refuses the face.
  face->id = static_cast<std::int32_t>(id);
  updateBoxFromEyes(*face);
  return m_engine->addBeautifyFaces(face, 1);
}

int QVTLPlatform::redetectFaces() {
  return m_engine != nullptr ? m_engine->redetectBeautifyFaces() : -1;
}

bool QVTLPlatform::rawWhiteBalance(int *tint, int *temperature) {
  return m_engine != nullptr && m_engine->getRawWhiteBalance(tint, temperature);
}

int QVTLPlatform::sourceInfo(bool *isRaw, QString *camera, QString *lens, int *fullWidth, int *fullHeight) {
  if (m_engine == nullptr)
    return -1;
  std::string cameraText;
  std::string lensText;
  const int result = m_engine->getSourceInfo(isRaw, &cameraText, &lensText, fullWidth, fullHeight);
  // Both texts are handed over whatever the result was, so the caller must go by the returned
  // code.
  if (camera != nullptr)
    *camera = QString::fromStdString(cameraText);
  if (lens != nullptr)
    *lens = QString::fromStdString(lensText);
  return result;
}

int QVTLPlatform::loadThumbnail(QImage *out, const QString &path, const QSize &size) {
  if (m_engine == nullptr || out == nullptr)
    return -1;
  // The engine takes a single side length, so it is asked for the longer one: 160 for a size of
  // 160 x 120.
  const int side = std::max(size.width(), size.height());
  int orientation = 1;
  ImageDescriptor described;
  const QByteArray pathUtf8 = path.toUtf8();
  const int result = m_engine->loadThumbnail(pathUtf8.constData(), side, &described, &orientation,
                                             Environment::rawEngineHandle());
  if (result != 0)
    return result;
  // The copy must come before releaseImage(), as the descriptor's pixels are read here.
  const QImage stored = copyDescribed(described);
  m_engine->releaseImage(&described);
  if (stored.isNull())
    return -1;
  // Turning comes before fitting, because the size is meant for the upright picture: a stored 160
  // x 120 picture with orientation 6 becomes 120 x 160 and fits into 160 x 120 as 90 x 120.
  QImage upright =
      orientUpright(stored, orientation).scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
  upright.setText(kOwnedKey, QStringLiteral("app"));
  *out = upright;
  return 0;
}

int QVTLPlatform::maskOverlays(QImage *first, QImage *second, int layerA, int layerB, const QSize &imageSize,
                               QVTLParams *params) {
  // An empty image size has no aspect ratio to draw the masks at.
  if (m_engine == nullptr || params == nullptr || first == nullptr || second == nullptr ||
      imageSize.width() <= 0 || imageSize.height() <= 0)
    return -1;
  EngineView view;
  params->engineView(view);
  ImageDescriptor outFirst;
  ImageDescriptor outSecond;
  // Width over height, so 6000 x 4000 gives 1.5.
  const double aspect = static_cast<double>(imageSize.width()) / static_cast<double>(imageSize.height());
  const int result = m_engine->getMaskOverlays(&outFirst, &outSecond, &view, layerA, layerB,
                                               static_cast<float>(aspect), 128, 1);
  if (result != 0)
    return result;
  const auto overlay = [](const ImageDescriptor &described) {
    if (described.isEmpty() || described.depth != 0)
      return QImage();
    // The wrapper reads the engine's pixels, which are released below, so the overlay must be a
    // deep copy.
    QImage copy = QImage(described.channels[0], described.width, described.height, described.stride,
                         QImage::Format_ARGB32_Premultiplied)
                      .copy();
    copy.setText(kOwnedKey, QStringLiteral("app"));
    return copy;
  };
  const QImage madeFirst = overlay(outFirst);
  const QImage madeSecond = overlay(outSecond);
  // Both descriptors are released before the copies are tested, so a failure of one overlay cannot
  // leave the other unreleased. The outputs are then set as a pair or not at all.
  m_engine->releaseImage(&outFirst);
  m_engine->releaseImage(&outSecond);
  if (madeFirst.isNull() || madeSecond.isNull())
    return -1;
  *first = madeFirst;
  *second = madeSecond;
  return 0;
}

bool QVTLPlatform::rawCameraInfo(const QString &path, QString *camera, QString *lens) {
  void *module = Environment::rawEngineHandle();
  if (module == nullptr)
    return false;
  std::string cameraText;
  std::string lensText;
  // The temporary UTF-8 array lives until the end of this condition, long enough for the call. On
  // failure the caller's strings stay untouched.
  if (!VTLPlatform_GetRawCameraInfo(path.toUtf8().constData(), cameraText, lensText, module))
    return false;
  if (camera != nullptr)
    *camera = QString::fromStdString(cameraText);
  if (lens != nullptr)
    *lens = QString::fromStdString(lensText);
  return true;
}
