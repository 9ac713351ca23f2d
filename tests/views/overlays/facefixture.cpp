/*
 * Builds photos with faces for the overlay tests without a real engine. FacePlatform answers the
 * two face queries from vectors that a test fills, and makeFaceImage wraps such a platform in an
 * image that looks fully loaded. The pixels are flat colours, since the tests look at the layers
 * above them.
 */
#include "tests/views/overlays/facefixture.h"

#include <QRect>

#include "document/imagemodel.h"
#include "document/qvtlplatform.h"

int FacePlatform::getBeautifyFaces(VTL_FACE **faces, int *count) {
  *faces = beautyFaces.empty() ? nullptr : beautyFaces.data();
  *count = static_cast<int>(beautyFaces.size());
  // The caller gets a pointer into the vector itself, so changing the vector later can leave that
  // pointer dangling.
  return 0;
}

int FacePlatform::getFaeFaceRects(const EngineFaceRecord **records, int *count) {
  *records = faeFaces.empty() ? nullptr : faeFaces.data();
  *count = static_cast<int>(faeFaces.size());
  // Records and count are filled in even when the result is an error, so a caller has to check the
  // result first.
  return faeResult;
}

SharedVtlImage makeFaceImage(FacePlatform *platform) {
  const QSize full(4000, 3000);
  const QSize preview(1200, 900);
  SharedVtlImage image = makeSharedVtlImage(new VtlImage(QStringLiteral("/tmp/vantelo-face-test.jpg")));
  platform->fill(0, preview.width(), preview.height(), [](int, int) { return qRgb(90, 90, 90); });
  platform->fill(1, 400, 300, [](int, int) { return qRgb(90, 90, 90); });
  platform->fill(2, preview.width(), preview.height(), [](int, int) { return qRgb(200, 150, 40); });
  platform->fill(3, 400, 300, [](int, int) { return qRgb(200, 150, 40); });
  image->setPlatform(new QVTLPlatform(static_cast<IVTLPlatform *>(platform), image.data()));
  image->setImageSizes(full, preview);
  const int all = VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL | VtlImage::LOWRES_CORRECTED |
                  VtlImage::FULLRES_CORRECTED;
  image->setAvailableImages(all);
  image->setImages(all);
  auto *model = new ImageModel(image.data());
  model->setSize(preview, full);
  image->setImageModel(model);
  // Set last, so that code reacting to the status finds sizes, pictures and model in place.
  image->setLoadStatus(CORRECTED);
  return image;
}

VTL_FACE makeFace(int id, const QRect &box, const QPoint &leftEye, const QPoint &rightEye) {
  VTL_FACE face;
  face.id = id;
  face.x = box.x();
  face.y = box.y();
  face.width = box.width();
  face.height = box.height();
  face.eye1.x = leftEye.x();
  face.eye1.y = leftEye.y();
  face.eye2.x = rightEye.x();
  face.eye2.y = rightEye.y();
  return face;
}
