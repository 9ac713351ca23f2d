#pragma once

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QWeakPointer>

#include "document/vtlimage.h"
#include "platform/engine/vtlface.h"

class ImageModel;
class QVTLPlatform;

// One face of the face list: the record the views show and edit beside the last accepted record.
struct SFBFace {
  VTL_FACE face;
  VTL_FACE committedFace;
  bool isEditing = false;
  bool isConfirmed = false;
  // -1 marks the null face.
  std::int32_t id = -1;

  bool isNull() const { return id == -1; }
  bool hasBothEyes() const;
};

Q_DECLARE_METATYPE(SFBFace)

// The faces that beautification works on for one photo. Engine faces carry non-negative ids; a face
// being created by hand carries a temporary negative id until it is accepted. GUI thread only.
class SFBFacesModel : public QObject {
  Q_OBJECT

public:
  SFBFacesModel(const SharedVtlImage &image, QObject *parent = nullptr);

  SFBFace face(int id) const;
  // The faces to show: those with an eye inside the crop.
  QList<SFBFace> faces() const { return facesInCropRegion(); }
  QList<SFBFace> facesInCropRegion() const;
  // The accepted records of every accepted face, inside the crop or not, reduced to id, box, roll and
  // eyes.
  QList<VTL_FACE> facesForEngine() const;
  bool isCreatingFace() const { return m_creating; }
  int creatingFaceId() const { return m_creatingFaceId; }
  QVTLPlatform *platform() const;

  void reloadFaces();
  void resetFaces();
  void setImageModel(ImageModel *model);

signals:
  void requestFacelistChange();
  void requestFaceChange(const SFBFace &face);
  void requestFaceAdd(const SFBFace &face);
  void requestFaceDelete(int faceId);
  void requestFaceCreationChange(bool isCreating);
  void facesUpdated(const QList<VTL_FACE> &faces);

public slots:
  void startFaceEdit(int faceId);
  void moveEye(int faceId, bool isLeft, VTL_POINT newPos);
  void endFaceEdit(int faceId);
  void startFaceCreation();
  // 0 the first eye was placed, 1 the second, 2 the click was not taken.
  ushort addEye(VTL_POINT pos);
  void endFaceCreation(int faceId, bool accept);
  void removeFace(int faceId);

private:
  // Leaves creation mode, announcing it, when it is on.
  void endCreationMode();

  // Weak: the image owns this model, so a strong reference would keep both alive for ever.
  QWeakPointer<VtlImage> m_image;
  ImageModel *m_imageModel = nullptr;
  QMap<int, SFBFace> m_faces;
  bool m_creating = false;
  std::int32_t m_creatingFaceId = -1;
  std::int32_t m_lastManualFaceId = -10;
  QMetaObject::Connection m_cropConnection;
  QMetaObject::Connection m_destroyedConnection;
};
