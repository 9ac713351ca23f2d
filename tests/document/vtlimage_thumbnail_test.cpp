/*
 * Checks how VtlImage builds its film strip thumbnail and its cached working images. The fixture
 * joins a fake platform that supplies a two-coloured preview, the image, and an ImageModel that
 * holds turn and crop. setImages fetches the preview and puts a thumbnail into QPixmapCache under
 * the photo's path, and a crop change in the model renews it. Size and colour at chosen points
 * show whether turn and crop were applied.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QPixmapCache>
#include <QSignalSpy>

#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "document/vtlimage.h"
#include "tests/document/fakeplatform.h"

namespace {

// A facade whose preview is 40 x 20: green on the left half, red on the right.
struct ThumbnailFixture {
  ThumbnailFixture() {
    fake = new FakePlatform;
    fake->setDisplay(40, 20, 4, [](int x, int) { return x < 20 ? 0x00ff00u : 0xff0000u; });
    facade = std::make_unique<QVTLPlatform>(fake);
    image.setPlatform(facade.get());
    model.setSize(QSize(40, 20), QSize(80, 40));
    image.setImageModel(&model);
  }
  // The model is declared last and so destroyed first, while the image still points to it. This
  // body runs before the members go, so the image is detached in time.
  ~ThumbnailFixture() { image.setImageModel(nullptr); }

  FakePlatform *fake = nullptr;
  // Declared before the image so that it is destroyed after it; the image is given a plain pointer
  // to the facade.
  std::unique_ptr<QVTLPlatform> facade;
  VtlImage image{QStringLiteral("/photos/strip.jpg")};
  ImageModel model;
};

// Takes positions as fractions, so one check fits thumbnails of different sizes. Scaling by width
// - 1 keeps 1.0 inside the picture: 0.9 in a 94 pixel wide thumbnail is column 83.
QColor colourAt(const QPixmap &pixmap, double fx, double fy) {
  const QImage image = pixmap.toImage();
  return image.pixelColor(static_cast<int>(fx * (image.width() - 1)),
                          static_cast<int>(fy * (image.height() - 1)));
}

// The bounds leave room for slight colour shifts from scaling, while a blend of green and red
// halves fails both tests.
bool isGreen(const QColor &c) {
  return c.green() > 200 && c.red() < 60;
}
bool isRed(const QColor &c) {
  return c.red() > 200 && c.green() < 60;
}

} // namespace

TEST(FilmStripThumbnail, ThePreviewLandsInThePixmapCacheUnderItsPath) {
  // The pixmap cache is shared by the whole process, and the tests here use the same path. Without
  // clearing, a thumbnail left by an earlier test could satisfy the lookup.
  QPixmapCache::clear();
  ThumbnailFixture fixture;
  QSignalSpy changed(&fixture.image, &VtlImage::requestThumbChanged);
  QSignalSpy images(&fixture.image, &VtlImage::requestImageChange);
  fixture.image.setImages(VtlImage::LOWRES_CORRECTED);
  EXPECT_EQ(images.count(), 1);
  // The signal carries the same string that serves as cache key, so a receiver can look the
  // thumbnail up directly with its argument.
  const QString key = QDir::toNativeSeparators(QStringLiteral("/photos/strip.jpg"));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().at(0).toString(), key);
  QPixmap thumbnail;
  ASSERT_TRUE(QPixmapCache::find(key, &thumbnail));
  // A 2:1 crop: a 200 x 100 canvas scaled to 94 pixels wide.
  EXPECT_EQ(thumbnail.size(), QSize(94, 47));
  EXPECT_TRUE(isGreen(colourAt(thumbnail, 0.1, 0.5)));
  EXPECT_TRUE(isRed(colourAt(thumbnail, 0.9, 0.5)));
}

TEST(FilmStripThumbnail, FollowsTheTurnOfTheImageModel) {
  QPixmapCache::clear();
  ThumbnailFixture fixture;
  fixture.image.setImages(VtlImage::LOWRES_CORRECTED);
  CropSettings turned;
  turned.enabled = true;
  turned.rotation = 90.0;
  // Created after setImages, so it counts just the updates caused by the turn. There is no second
  // setImages: the change in the model alone must renew the thumbnail.
  QSignalSpy changed(&fixture.image, &VtlImage::requestThumbChanged);
  fixture.model.updateCrop(turned);
  EXPECT_GE(changed.count(), 1);
  QPixmap thumbnail;
  ASSERT_TRUE(QPixmapCache::find(QStringLiteral("/photos/strip.jpg"), &thumbnail));
  // Turned a quarter clockwise: 1:2, the left (green) half now on top.
  EXPECT_EQ(thumbnail.size(), QSize(47, 94));
  EXPECT_TRUE(isGreen(colourAt(thumbnail, 0.5, 0.1)));
  EXPECT_TRUE(isRed(colourAt(thumbnail, 0.5, 0.9)));
}

TEST(FilmStripThumbnail, ShowsOnlyTheCrop) {
  QPixmapCache::clear();
  ThumbnailFixture fixture;
  fixture.image.setImages(VtlImage::LOWRES_CORRECTED);
  CropSettings rightHalf;
  rightHalf.enabled = true;
  // The rectangle is in fractions of the picture: on the 40 x 20 preview it selects the right 20 x
  // 20 pixels.
  rightHalf.cropRect = QRectF(0.5, 0.0, 0.5, 1.0);
  fixture.model.updateCrop(rightHalf);
  QPixmap thumbnail;
  ASSERT_TRUE(QPixmapCache::find(QStringLiteral("/photos/strip.jpg"), &thumbnail));
  // The red right half alone is square.
  EXPECT_EQ(thumbnail.size(), QSize(94, 94));
  // The point at 0.05 lies close to the left edge, where green would show if the crop started too
  // early.
  for (const double f : {0.05, 0.5, 0.95})
    EXPECT_TRUE(isRed(colourAt(thumbnail, f, 0.5))) << f;
}

TEST(FilmStripThumbnail, NothingWithoutPreviewOrModel) {
  QPixmapCache::clear();
  VtlImage image(QStringLiteral("/photos/none.jpg"));
  // Without a platform and a model there is nothing to draw, and the return value says so.
  EXPECT_FALSE(image.createAndCacheThumbnail());
  ThumbnailFixture fixture;
  // Here the preview is available but the model is removed before setImages, so the missing entry
  // can be put down to the model.
  fixture.image.setImageModel(nullptr);
  fixture.image.setImages(VtlImage::LOWRES_CORRECTED);
  QPixmap thumbnail;
  EXPECT_FALSE(QPixmapCache::find(QStringLiteral("/photos/strip.jpg"), &thumbnail));
}

TEST(WorkingImages, DisplayCopiesAndImagesWithoutPlatform) {
  ThumbnailFixture fixture;
  // The flags can be combined in one call. Just the requested kinds are filled, so
  // LOWRES_CORRECTED is still null below.
  fixture.image.setImages(VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL);
  const QImage preview = fixture.image.cachedImage(VtlImage::LOWRES_ORIGINAL);
  ASSERT_EQ(preview.size(), QSize(40, 20));
  EXPECT_EQ(preview.pixelColor(5, 5), QColor(0, 255, 0));
  EXPECT_TRUE(fixture.image.cachedImage(VtlImage::LOWRES_CORRECTED).isNull());

  QSignalSpy print(&fixture.image, &VtlImage::requestImageReadyForPrint);
  // Without a platform the requested image becomes null, but the print signal is still sent, so a
  // waiting receiver gets its answer. The preview cached earlier was not part of the request and
  // is kept.
  fixture.image.setPlatform(nullptr);
  fixture.image.setImages(VtlImage::FULLRES_ORIGINAL);
  EXPECT_EQ(print.count(), 1);
  EXPECT_TRUE(fixture.image.cachedImage(VtlImage::FULLRES_ORIGINAL).isNull());
  EXPECT_FALSE(fixture.image.cachedImage(VtlImage::LOWRES_ORIGINAL).isNull());
}
