/*
 * Keeps one photo's faces by id for the views and passes accepted changes to the platform. Each
 * entry has a working `face`, which follows the eyes, and a `committedFace`, the last accepted
 * state, to which a refused edit returns. An edit runs through startFaceEdit, moveEye and
 * endFaceEdit. A new face runs through startFaceCreation, addEye for each eye and endFaceCreation,
 * under a temporary id until it is added to the platform. Signals tell the views of changed
 * entries and carry the confirmed faces onwards.
 */
#include "document/sfbfacesmodel.h"

#include <QPointF>
#include <QRect>

#include "document/facerecords.h"
#include "document/imagemodel.h"
#include "document/qvtlplatform.h"

namespace {

bool isSet(const VTL_POINT &point) {
  // (0, 0) stands for an eye not placed yet; a point with just one coordinate at zero counts as
  // set.
  return point.x != 0 || point.y != 0;
}

QRect boxOf(const VTL_FACE &face) {
  return QRect(face.x, face.y, face.width, face.height);
}

// Shared area above zero; touching edges and empty boxes do not count.
bool overlaps(const QRect &a, const QRect &b) {
  // QRect counts whole pixels: a box at x 0 with width 10 ends at 9, so a neighbour starting at 10
  // shares nothing with it.
  if (a.isEmpty() || b.isEmpty())
    return false;
  return a.intersected(b).width() > 0 && a.intersected(b).height() > 0;
}

// Edges count as inside; an empty box holds nothing.
bool holds(const VTL_FACE &face, const VTL_POINT &point) {
  if (face.width <= 0 || face.height <= 0)
    return false;
  return point.x >= face.x && point.x <= face.x + face.width && point.y >= face.y &&
         point.y <= face.y + face.height;
}

} // namespace

bool SFBFace::hasBothEyes() const {
  return isSet(face.eye1) && isSet(face.eye2);
}

SFBFacesModel::SFBFacesModel(const SharedVtlImage &image, QObject *parent) : QObject(parent), m_image(image) {
  // Registered before the first signal is emitted, so that queued connections can carry these
  // types.
  qRegisterMetaType<SFBFace>("SFBFace");
  registerFaceMetaTypes();
  reloadFaces();
}

QVTLPlatform *SFBFacesModel::platform() const {
  // The photo is held weakly and may be gone, so methods ask for the platform anew on each use and
  // must expect null. The pointer returned does not keep the photo alive.
  const SharedVtlImage image = m_image.toStrongRef();
  return image ? image->platform() : nullptr;
}

SFBFace SFBFacesModel::face(int id) const {
  return m_faces.value(id, SFBFace());
}

QList<SFBFace> SFBFacesModel::facesInCropRegion() const {
  QList<SFBFace> shown;
  const bool cropped = m_imageModel != nullptr && m_imageModel->hasCrop();
  const QTransform transform = cropped ? m_imageModel->transform() : QTransform();
  const QRectF crop = cropped ? m_imageModel->fullResCropRect() : QRectF();
  for (const SFBFace &entry : m_faces) {
    if (cropped) {
      // The eyes are mapped into the coordinates of the crop rectangle; one eye inside is enough
      // to show the face.
      const QPointF left = transform.map(QPointF(entry.face.eye1.x, entry.face.eye1.y));
      const QPointF right = transform.map(QPointF(entry.face.eye2.x, entry.face.eye2.y));
      if (!crop.contains(left) && !crop.contains(right))
        continue;
    }
    shown.append(entry);
  }
  return shown;
}

QList<VTL_FACE> SFBFacesModel::facesForEngine() const {
  QList<VTL_FACE> faces;
  // Every accepted face, also outside the crop: a later, wider crop must still find it retouched.
  for (const SFBFace &entry : m_faces) {
    if (!entry.isConfirmed)
      continue;
    // Built from the committed state, so an edit still under way does not reach the correction.
    // Landmark fields are not copied.
    VTL_FACE face;
    face.id = entry.committedFace.id;
    face.x = entry.committedFace.x;
    face.y = entry.committedFace.y;
    face.width = entry.committedFace.width;
    face.height = entry.committedFace.height;
    face.roll = entry.committedFace.roll;
    face.eye1 = entry.committedFace.eye1;
    face.eye2 = entry.committedFace.eye2;
    faces.append(face);
  }
  return faces;
}

void SFBFacesModel::reloadFaces() {
  QVTLPlatform *facade = platform();
  VTL_FACE *records = nullptr;
  int count = 0;
  if (facade != nullptr && facade->beautifyFaces(&records, &count) == 0 && records != nullptr) {
    for (int i = 0; i < count; ++i) {
      SFBFace entry;
      entry.face = records[i];
      // The landmark blocks stay the engine's, which frees them with its list: no copy points into them.
      entry.face.keyPoints = nullptr;
      entry.face.landmarks = nullptr;
      entry.face.landmarkCount = 0;
      entry.committedFace = entry.face;
      entry.isConfirmed = true;
      entry.id = records[i].id;
      // Replaces an entry with the same id but removes none, so faces that must go have to be
      // cleared beforehand, as resetFaces() does.
      m_faces.insert(entry.id, entry);
    }
  }
  emit requestFacelistChange();
  emit facesUpdated(facesForEngine());
}

void SFBFacesModel::resetFaces() {
  // The face being drawn goes with the others, so its creation ends too.
  endCreationMode();
  m_faces.clear();
  // Detection must run before reloadFaces(), which reads the platform's list.
  if (QVTLPlatform *facade = platform())
    facade->redetectFaces();
  reloadFaces();
}

void SFBFacesModel::setImageModel(ImageModel *model) {
  if (model == m_imageModel)
    return;
  disconnect(m_cropConnection);
  disconnect(m_destroyedConnection);
  m_imageModel = model;
  if (model == nullptr)
    return;
  // The model is not owned, so its destruction has to clear the pointer used by
  // facesInCropRegion().
  m_destroyedConnection = connect(model, &QObject::destroyed, this, [this]() { m_imageModel = nullptr; });
  // A new crop can change which faces facesInCropRegion() returns, so the views are told to ask
  // again.
  m_cropConnection =
      connect(model, &ImageModel::requestCropChange, this, &SFBFacesModel::requestFacelistChange);
}

void SFBFacesModel::startFaceEdit(int faceId) {
  auto it = m_faces.find(faceId);
  if (it != m_faces.end())
    it->isEditing = true;
}

void SFBFacesModel::moveEye(int faceId, bool isLeft, VTL_POINT newPos) {
  auto it = m_faces.find(faceId);
  if (it == m_faces.end())
    return;
  (isLeft ? it->face.eye1 : it->face.eye2) = newPos;
  // The box needs both eyes; with one it stays as it was. The platform learns of the move only in
  // endFaceEdit().
  if (it->hasBothEyes())
    updateBoxFromEyes(it->face);
  emit requestFaceChange(*it);
}

void SFBFacesModel::endFaceEdit(int faceId) {
  auto it = m_faces.find(faceId);
  if (it == m_faces.end())
    return;
  const QRect edited = boxOf(it->face);
  bool refused = false;
  for (const SFBFace &other : qAsConst(m_faces)) {
    if (other.id != faceId && overlaps(boxOf(other.face), edited)) {
      refused = true;
      break;
    }
  }
  // The platform is asked only once no other box overlaps. Faces with an id below zero are
  // committed here without asking it.
  if (!refused && faceId >= 0) {
    QVTLPlatform *facade = platform();
    refused = facade == nullptr || facade->setBeautifyFace(&it->face) != 0;
  }
  if (refused)
    it->face = it->committedFace;
  else
    it->committedFace = it->face;
  it->isEditing = false;
  emit requestFaceChange(*it);
  emit facesUpdated(facesForEngine());
}

void SFBFacesModel::startFaceCreation() {
  const std::int32_t id = --m_lastManualFaceId;
  SFBFace entry;
  entry.isEditing = true;
  // Unconfirmed, so facesForEngine() leaves the face out while it is being drawn.
  entry.isConfirmed = false;
  entry.id = id;
  m_faces.insert(id, entry);
  m_creatingFaceId = id;
  m_creating = true;
  emit requestFaceCreationChange(true);
  emit requestFaceAdd(entry);
}

ushort SFBFacesModel::addEye(VTL_POINT pos) {
  // The answer is 0 for the first eye placed, 1 for the second, and 2 when the point was not
  // taken: no creation running, a point inside another face, or both eyes already set.
  if (!m_creating)
    return 2;
  for (const SFBFace &other : qAsConst(m_faces)) {
    if (other.id != m_creatingFaceId && holds(other.face, pos))
      return 2;
  }
  auto it = m_faces.find(m_creatingFaceId);
  if (it == m_faces.end())
    return 2;
  if (!isSet(it->face.eye1)) {
    it->face.eye1 = pos;
    if (it->hasBothEyes())
      updateBoxFromEyes(it->face);
    emit requestFaceChange(*it);
    return 0;
  }
  if (!isSet(it->face.eye2)) {
    // moveEye() also makes the box, now that both eyes are set, and tells the views.
    moveEye(m_creatingFaceId, false, pos);
    return 1;
  }
  return 2;
}

void SFBFacesModel::endCreationMode() {
  if (!m_creating)
    return;
  m_creating = false;
  emit requestFaceCreationChange(false);
}

void SFBFacesModel::endFaceCreation(int faceId, bool accept) {
  auto it = m_faces.find(faceId);
  // An unknown face cannot be accepted, but the creation must not stay on for good.
  if (it == m_faces.end()) {
    endCreationMode();
    return;
  }
  m_creating = false;
  emit requestFaceCreationChange(false);
  if (accept) {
    // A copy, because addFace() writes the new id and box into it; the accepted face is then
    // stored under that id.
    VTL_FACE record = it->face;
    QVTLPlatform *facade = platform();
    if (facade != nullptr && facade->addFace(&record, 1) == 0) {
      SFBFace added;
      added.face = record;
      added.committedFace = record;
      added.isConfirmed = true;
      added.id = record.id;
      m_faces.insert(added.id, added);
      emit requestFaceAdd(added);
    }
  }
  // The temporary entry goes in each case: replaced by the added face, turned down by the user, or
  // refused by the platform.
  removeFace(faceId);
  emit facesUpdated(facesForEngine());
}

void SFBFacesModel::removeFace(int faceId) {
  // Removes the entry from this model only; the platform is not told.
  m_faces.remove(faceId);
  emit requestFaceDelete(faceId);
}
