#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include "platform/base/cropframe.h"
#include "platform/engine/vtldetector.h"
#include "platform/engine/vtlface.h"
#include "platform/params/exportoptions.h"
#include "platform/params/vtlrawparams.h"

class IVTLPlatform;
class QVTLParams;
struct EngineFaceRecord;

// The Qt side of one platform object: converts Qt types into the platform's records, forwards each
// call, turns the platform's progress callback into the progress signal and owns the platform object.
// Every image it hands out owns a private copy of its pixels. A facade whose platform object could not
// be created answers -1 (-3 for the calls that need an image), has no image and reports 0 x 0 sizes.
class QVTLPlatform : public QObject {
  Q_OBJECT

public:
  enum Mode {
    // Only the preview-size working images are kept.
    LOWRES_ONLY = 2,
    // The preview analysis is computed in advance.
    LOWRES_PRECALC = 4,
    // The engine works on one thread.
    SINGLETHREADED_VTL = 8,
  };
  Q_DECLARE_FLAGS(Modes, Mode)
  Q_FLAG(Modes)

  // Application id and folders from the environment.
  explicit QVTLPlatform(Modes modes = Modes(), QObject *parent = nullptr);
  QVTLPlatform(const char *appId, const QString &pluginFolder, const QString &tempFolder,
               const QString &looksFolder, Modes modes, QObject *parent = nullptr);
  // Adopts a platform object made elsewhere (a clone); null gives a facade without platform.
  explicit QVTLPlatform(IVTLPlatform *engine, QObject *parent = nullptr);
  ~QVTLPlatform() override;

  QVTLPlatform(const QVTLPlatform &) = delete;
  QVTLPlatform &operator=(const QVTLPlatform &) = delete;

  // A new facade without parent over a clone of this facade's platform object; its platform is null
  // when the clone could not be made.
  QVTLPlatform *createLowResClone(Modes modes) const;

  bool hasEngine() const { return m_engine != nullptr; }

  int loadImage(const QString &path, int previewSize, const float *reserved = nullptr,
                void *rawLibrary = nullptr, const VTLRAWParams *rawParams = nullptr,
                const QList<VTL_FACE> &faces = QList<VTL_FACE>());
  // Synchronous on the calling thread; the detector's force-analysis byte is cleared afterwards,
  // whatever the result.
  int applyCorrections(QVTLParams *params, VTLDetector *detector, bool fullRes);
  // Returns at once; progress is emitted from the platform's worker thread.
  int applyCorrectionsAsync(QVTLParams *params);
  int commitResult(bool fullRes);
  // The target gets an extension the writer knows (see correctedTargetPath).
  int correctFile(const QString &sourcePath, const QString &targetPath, QVTLParams *params, int first,
                  const ExportOptions *options, const CropFrame *crop, bool keepOrientation,
                  const QString &software, int value1, int value2, void *rawLibrary,
                  const VTLRAWParams *rawParams, const QList<VTL_FACE> &faces = QList<VTL_FACE>());
  // Why the newest correctFile failed; empty after a success or when not known.
  QString lastCorrectFileError();
  // Whether the user edits this photo now; a photo not edited lets its editing buffers go. A platform
  // starts as not edited.
  void setEditing(bool editing);
  // The bytes its editing buffers hold.
  std::size_t spareBytes();

  // One of the four working images as a private copy. Leaves the output alone on failure.
  int image(QImage *out, bool original, bool fullRes);
  QSize fullResSize();
  QSize lowResSize();
  bool hasImage();

  // -3 without an image.
  int beautifyFaces(VTL_FACE **faces, int *count);
  int faeFaceRects(const EngineFaceRecord **records, int *count);
  int histograms(std::uint8_t out[4][256], const CropFrame *crop, bool original);

  int setBeautifyFace(const VTL_FACE *face);
  // Adds one user-placed face with the next free id and its box made from its eyes; -1 for any
  // count but 1.
  int addFace(VTL_FACE *face, int count);
  int redetectFaces();
  int sourceInfo(bool *isRaw, QString *camera, QString *lens, int *fullWidth, int *fullHeight);
  // The tint and temperature the RAW development used for a named white balance; false when none.
  bool rawWhiteBalance(int *tint, int *temperature);

  // A thumbnail turned upright by its orientation and fitted into the size.
  int loadThumbnail(QImage *out, const QString &path, const QSize &size);
  // The masks of two layers as translucent overlays for an image of the given size.
  int maskOverlays(QImage *first, QImage *second, int layerA, int layerB, const QSize &imageSize,
                   QVTLParams *params);

  // Camera and lens of a RAW file; false without the RAW library or for a file it does not take.
  static bool rawCameraInfo(const QString &path, QString *camera, QString *lens);

  // The target with native separators and an extension of "jpg", "jpeg", "tif", "tiff" or "png"; any
  // other extension becomes ".jpg", a name without one gets ".jpg".
  static QString correctedTargetPath(const QString &targetPath);

signals:
  void progress(int current, int total);

private:
  static bool progressCallback(unsigned current, unsigned total, void *context);

  IVTLPlatform *m_engine = nullptr;
  bool m_editing = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QVTLPlatform::Modes)
