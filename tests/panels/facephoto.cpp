/*
 * Serves a drawn two-face photo to panel tests, with face positions known to the pixel. The
 * constructor makes the engine's face records and paints the matching scene at preview and at
 * double size. The served face list is derived from those records on first use: reading, replacing
 * and adding faces seed it first, while a redetection discards it and seeds again. makeFacePhoto
 * ties the platform, the photo and its image model together.
 */
#include "tests/panels/facephoto.h"

#include <QPainter>

#include <algorithm>

#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "platform/base/imagedescriptor.h"

namespace {

// The eye boxes are offsets inside the 160 pixel face square: for x 100 and y 150 the left eye is
// 20 x 20 at 140, 200, just where paintPhoto draws a dark oval. Change the two together.
EngineFaceRecord faceAt(int x, int y) {
  EngineFaceRecord record;
  const int box[4] = {x, y, 160, 160};
  const int left[4] = {x + 40, y + 50, 20, 20};
  const int right[4] = {x + 100, y + 50, 20, 20};
  std::copy(box, box + 4, record.face);
  std::copy(left, left + 4, record.leftEye);
  std::copy(right, right + 4, record.rightEye);
  record.faceFound = 1;
  record.eyesFound = 1;
  return record;
}

// Two light ovals with dark eyes on grey, at a given scale of the preview's pixels.
void paintPhoto(ImageBuffer &buffer, int width, int height, double scale) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(QColor(70, 70, 70));
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.setPen(Qt::NoPen);
  for (const int x : {100, 500}) {
    painter.setBrush(QColor(230, 180, 150));
    painter.drawEllipse(QRect(x + 10, 150, 140, 160));
    painter.setBrush(QColor(40, 30, 30));
    painter.drawEllipse(QRect(x + 40, 200, 20, 20));
    painter.drawEllipse(QRect(x + 100, 200, 20, 20));
  }
  // Painting has to be finished before the pixels are read out below.
  painter.end();
  buffer.allocateImage(width, height, 8, 3);
  for (int y = 0; y < height; ++y) {
    const uchar *source = image.constScanLine(y);
    std::uint8_t *row = buffer.row(y);
    // The engine's buffers hold blue first.
    for (int x = 0; x < width; ++x) {
      row[x * 3] = source[x * 3 + 2];
      row[x * 3 + 1] = source[x * 3 + 1];
      row[x * 3 + 2] = source[x * 3];
    }
  }
}

} // namespace

FacePhotoPlatform::FacePhotoPlatform() {
  engineFaces = {faceAt(100, 150), faceAt(500, 150)};
  paintPhoto(m_preview, previewWidth, previewHeight, 1.0);
  paintPhoto(m_full, fullWidth, fullHeight, 2.0);
}

void FacePhotoPlatform::ensureSeeded() {
  if (m_seeded)
    return;
  m_seeded = true;
  faces.clear();
  // Multiplies before dividing, so the integer ratio is not cut: 150 * 1600 / 800 = 300. The width
  // ratio also serves for y because both sizes are 4:3.
  const auto full = [](int value) { return value * fullWidth / previewWidth; };
  for (const EngineFaceRecord &record : engineFaces) {
    VTL_FACE face;
    face.id = static_cast<std::int32_t>(faces.size());
    face.x = full(record.face[0]);
    face.y = full(record.face[1]);
    face.width = full(record.face[2]);
    face.height = full(record.face[3]);
    // Eyes are served as centres, not boxes: 140 + 20 / 2 = 150 on the preview, 300 in full
    // pixels.
    face.eye1.x = full(record.leftEye[0] + record.leftEye[2] / 2);
    face.eye1.y = full(record.leftEye[1] + record.leftEye[3] / 2);
    face.eye2.x = full(record.rightEye[0] + record.rightEye[2] / 2);
    face.eye2.y = full(record.rightEye[1] + record.rightEye[3] / 2);
    faces.push_back(face);
  }
}

int FacePhotoPlatform::getImage(ImageDescriptor *out, bool, bool fullRes) {
  *out = describeImage(fullRes ? m_full : m_preview);
  return 0;
}

int FacePhotoPlatform::copyImage(bool, bool fullRes, ImageBuffer &out) {
  out = (fullRes ? m_full : m_preview).clone();
  return out.hasPixels() ? 0 : -1;
}

int FacePhotoPlatform::getBeautifyFaces(VTL_FACE **out, int *count) {
  // Fails before seeding and leaves both outputs untouched. On success the pointer leads into the
  // vector itself, so adding or redetecting faces can invalidate it.
  if (!hasImage)
    return -1;
  ensureSeeded();
  *out = this->faces.empty() ? nullptr : this->faces.data();
  *count = static_cast<int>(this->faces.size());
  return 0;
}

int FacePhotoPlatform::getFaeFaceRects(const EngineFaceRecord **records, int *count) {
  *records = engineFaces.data();
  *count = static_cast<int>(engineFaces.size());
  return 0;
}

int FacePhotoPlatform::setBeautifyFace(const VTL_FACE *face) {
  ensureSeeded();
  if (face == nullptr)
    return -1;
  for (VTL_FACE &known : faces)
    if (known.id == face->id) {
      known = *face;
      return 0;
    }
  return -1;
}

int FacePhotoPlatform::addBeautifyFaces(const VTL_FACE *added, int count) {
  ensureSeeded();
  if (added == nullptr || count <= 0)
    return -1;
  // The whole batch is checked before anything is inserted, so a refused call leaves the list as
  // it was. An id must be free in the list and among the earlier entries of the batch: ids 2, 2
  // fail at the second.
  for (int i = 0; i < count; ++i) {
    const auto sameId = [&](const VTL_FACE &face) { return face.id == added[i].id; };
    if (added[i].id < 0 || std::any_of(faces.begin(), faces.end(), sameId) ||
        std::any_of(added, added + i, sameId))
      return -1;
  }
  faces.insert(faces.end(), added, added + count);
  return 0;
}

int FacePhotoPlatform::redetectBeautifyFaces() {
  // Clearing the flag makes the seeding run again, which drops added and edited faces and picks up
  // changes made to engineFaces.
  m_seeded = false;
  ensureSeeded();
  return 0;
}

int FacePhotoPlatform::getSourceInfo(bool *isRaw, std::string *, std::string *, int *width, int *height) {
  if (isRaw != nullptr)
    *isRaw = false;
  if (width != nullptr)
    *width = fullWidth;
  if (height != nullptr)
    *height = fullHeight;
  return 0;
}

SharedVtlImage makeFacePhoto(FacePhotoPlatform **platform) {
  auto *fake = new FacePhotoPlatform;
  if (platform != nullptr)
    *platform = fake;
  SharedVtlImage image = makeSharedVtlImage(new VtlImage(QStringLiteral("/tmp/vantelo-two-faces.jpg")));
  image->setPlatform(new QVTLPlatform(static_cast<IVTLPlatform *>(fake), image.data()));
  const QSize full(FacePhotoPlatform::fullWidth, FacePhotoPlatform::fullHeight);
  const QSize preview(FacePhotoPlatform::previewWidth, FacePhotoPlatform::previewHeight);
  image->setImageSizes(full, preview);
  auto *model = new ImageModel(image.data());
  // setSize takes the preview first, whereas setImageSizes above takes the full size first.
  model->setSize(preview, full);
  image->setImageModel(model);
  image->setLoadStatus(CORRECTED);
  return image;
}
