#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include "document/cropsettings.h"
#include "document/undoable.h"
#include "document/undostate.h"
#include "document/vtlimagestate.h"
#include "document/vtlimagetypes.h"
#include "model/pooljobs.h"
#include "platform/engine/vtlface.h"

class ImageModel;
class QUndoStack;
class QVTLPlatform;
class SFBFacesModel;
class StackManager;
struct VTLDetector;
struct VTLParams;
class QVTLParams;

// The document of one open photo: its path, the facade that holds its pixels, the four working images,
// the analysis record, the image and face models, and the editing state with its undo history. Lives
// in the GUI thread; pool tasks of the loader only read the platform, path, RAW settings and faces, and
// other pool tasks on the platform are recorded in platformJobs().
class VtlImage : public Undoable, public UndoState<VtlImageState> {
  Q_OBJECT

public:
  enum ImageType {
    LOWRES_ORIGINAL = 1,
    FULLRES_ORIGINAL = 2,
    LOWRES_CORRECTED = 4,
    FULLRES_CORRECTED = 8,
  };
  Q_DECLARE_FLAGS(ImageTypes, ImageType)
  // Every image.
  static constexpr int ALL_IMAGES = -1;

  // Milliseconds since the epoch; the undo steps take their time stamps from it.
  using Clock = std::function<qint64()>;

  explicit VtlImage(const QString &filePath, QObject *parent = nullptr);
  ~VtlImage() override;

  void pushState(const SharedVtlImageState &state, const QString &text, PushOption option) override;

  void setClock(Clock clock);

  QString filePath() const { return m_filePath; }
  int index() const { return m_index; }
  QVTLPlatform *platform() const { return m_platform; }
  // Whether this is the photo the user edits; its platform, and each platform it is given later, is
  // told so.
  void setEdited(bool edited);
  // Pool tasks outside the loader that use the platform; each keeps the image while it runs. The loader
  // deletes a platform it takes from the image only once these have ended.
  PoolJobs &platformJobs() { return m_platformJobs; }
  VTLDetector *detector() const { return m_detector; }
  ImageModel *imageModel() const { return m_imageModel; }
  SFBFacesModel *sfbFacesModel() const { return m_sfbFacesModel; }
  LoadStatus loadStatus() const { return m_loadStatus; }
  int loadPriority() const { return m_loadPriority; }
  int availableImages() const { return m_availableImages; }
  VisibilityStatus visibilityStatus() const { return m_visibility; }
  bool shouldComputeFullRes() const { return m_shouldComputeFullRes; }
  QSize fullResSize() const { return m_fullResSize; }
  QSize lowResSize() const { return m_lowResSize; }
  QList<VTL_FACE> sfbFaces() const { return m_faces; }

  SharedVtlImageState state() const { return m_state; }
  QSharedPointer<Preset> preset() const { return m_state->preset; }
  QSharedPointer<UberParams> uberParams() const { return m_state->uberParams; }
  QSharedPointer<VTLRAWParams> rawParams() const { return m_state->rawParams; }
  CropSettings cropSettings() const { return m_state->cropSettings; }
  QSharedPointer<Preset> latestPersistentPreset() const { return m_latestPersistentPreset; }
  QUndoStack *undoStack() const;
  bool strengthApplied();

  // The display copy of one image kind when there is one, else the working image; empty for anything
  // but 1, 2, 4 and 8.
  QImage cachedImage(int imageType) const;
  // The detected automatic strength when the preset asks for automatic strength and the analysis has
  // one, else the preset's strength.
  int effectiveStrength();
  // Writes the effective strength into the current preset, and the first time after an analysis also
  // into the strength base; changes the current state in place, without an undo step.
  void applyDetectedStrength();
  // False unless the analysis found a background colour (this platform never reports one).
  bool backgroundRgb(int *rgb);

public slots:
  void setIndex(int index);
  void setPlatform(QVTLPlatform *platform);
  void setCropSettings(const CropSettings &settings, PushOption opt = NEW_STEP);
  void setPreset(const QSharedPointer<Preset> &preset, const QString &cmdId, PushOption opt = NEW_STEP);
  void setCorrectionParams(const VTLParams &params, const QString &cmdId, PushOption opt = NEW_STEP);
  void setCorrectionParamsGF(const QVTLParams &paramsStack, const QString &id, PushOption opt = NEW_STEP);
  void setCorrectionParamsRaw(const QSharedPointer<VTLRAWParams> &params);
  void setUberValue(int value, PushOption opt, bool reset = false);
  void setImages(int changedImages);
  void setImageSizes(const QSize &fullRes, const QSize &lowRes);
  void setLoadStatus(LoadStatus status);
  void setDetector(VTLDetector *detector);
  void setImageModel(ImageModel *model);
  void setSFBFacesModel(SFBFacesModel *model);
  void setShouldComputeFullRes(bool shouldCompute);
  void setAvailableImages(int availableImages);
  void setVisibilityStatus(VisibilityStatus status);
  void cacheImages();
  void deleteCachedImages(int imageTypes);
  // A first picture of the photo for both preview kinds until the platform's own pictures arrive.
  void showQuickPreview(const QImage &picture);
  void setSFBFaces(const QList<VTL_FACE> &sfbFaces);
  bool createAndCacheThumbnail();
  void setLoadPriority(int iLoadPriority);

signals:
  void requestIndexChange(int newIndex);
  void requestStateChange(const SharedVtlImageState &state, int props);
  void requestLatestPersistentPresetChange(const QSharedPointer<Preset> &preset);
  void requestImageChange(int changes);
  void requestLoadStatusChange(int status);
  void requestImageModelChange(ImageModel *model);
  void requestSFBFacesModelChange(SFBFacesModel *model);
  void requestShouldComputeFullResChange(bool shouldCompute);
  void requestAvailableImagesChange(int availableImages);
  void requestVisibilityStatusChange(int status);
  void requestSfbFacesChange(const QList<VTL_FACE> &faces);
  void requestImageSizeChange();
  void showMask();
  void hideMask();
  void requestThumbChanged(const QString &filepath);
  void requestImageReadyForPrint();

private:
  static int slotOf(int imageType);
  // A copy of the current state to change and push.
  SharedVtlImageState copyState() const;

  QString m_filePath;
  int m_index = -1;
  QSharedPointer<Preset> m_latestPersistentPreset;
  QVTLPlatform *m_platform = nullptr;
  bool m_edited = false;
  PoolJobs m_platformJobs;
  QSize m_fullResSize;
  QSize m_lowResSize;
  LoadStatus m_loadStatus = NOT_LOADED;
  QImage m_images[4];
  VTLDetector *m_detector = nullptr;
  ImageModel *m_imageModel = nullptr;
  SFBFacesModel *m_sfbFacesModel = nullptr;
  int m_availableImages = 0;
  VisibilityStatus m_visibility = NOT_VISIBLE;
  int m_loadPriority = 0;
  StackManager *m_stackManager = nullptr;
  SharedVtlImageState m_state;
  QList<VTL_FACE> m_faces;
  bool m_strengthApplied = false;
  QMutex m_detectorMutex;
  bool m_shouldComputeFullRes = false;
  std::unique_ptr<QImage> m_cachedImages[4];
  Clock m_clock;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VtlImage::ImageTypes)

// Released through the event loop of the image's thread when the last holder lets go.
using SharedVtlImage = QSharedPointer<VtlImage>;
SharedVtlImage makeSharedVtlImage(VtlImage *image);
