/*
 * Renders the installed look catalogue on real photos through the model and its background
 * renderer, and checks which looks are rendered, how often and with what effect. The fixture
 * installs the catalogue into a temporary user folder, scans it into groups and hands them to a
 * model. Setting a photo and expanding a group starts the work; the tests then run the event loop
 * until the looks hold their thumbnails. Answers are also counted directly on the worker's thread,
 * which shows renders that the final thumbnails alone would not reveal.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "browsers/looks/looksmodel.h"
#include "document/thumbnailprocessor.h"
#include "environment/environment.h"
#include "looks/look.h"
#include "looks/lookcatalogueinstaller.h"
#include "looks/lookfolderscanner.h"
#include "looks/lookgroup.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

namespace {

// Both photos come from an installed Python package; the setup stops early with its name when this
// one is absent.
const QString kCoffee = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
const QString kAstronaut = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");

// The shipped catalogue in a fresh looks folder, rendered on real photos.
class LooksRendererTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Has to come before the installation, so that the catalogue lands in the temporary root and
    // not in the user's own folders.
    moveUserFoldersInto(m_root);
    Environment::setAppId("Vantelo Tessara v3");
    Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
    ASSERT_TRUE(QFileInfo::exists(kCoffee)) << "python3-skimage";
    ASSERT_TRUE(LookCatalogueInstaller::install(LookCatalogueInstaller::shippedCatalogueFolder(),
                                                LookCatalogueInstaller::installedCatalogueFolder()));
    LookFolderScanner scanner(Environment::looksFolder() + QStringLiteral("Output"));
    scanner.scan();
    m_groups = scanner.looks();
    ASSERT_EQ(m_groups.size(), 3);
    m_model = std::make_unique<LooksModel>();
    m_model->setGroups(m_groups);
  }
  void TearDown() override {
    // The model goes first because it still refers to the looks and groups. Each group's looks are
    // deleted before the group, which holds the list of them.
    m_model.reset();
    for (LookGroup *group : qAsConst(m_groups)) {
      qDeleteAll(group->looks());
      delete group;
    }
  }

  // Counts every answer of the model's current renderer as it is sent, on the worker's thread.
  void countAnswers() {
    // Connects to the renderer the model has at this moment, so it must be called after the photo
    // is set. The direct connection runs the lambda on the sending thread, hence the atomic
    // counter and the lock around the list.
    QObject::connect(
        m_model->thumbnailProcessor().data(), &ThumbnailProcessor::setThumbnailAsync, m_model.get(),
        [this](const QVariant &uid) {
          ++m_answers;
          std::lock_guard<std::mutex> guard(m_lock);
          m_uids.append(uid.toString());
        },
        Qt::DirectConnection);
  }

  // Both conditions are needed: a look may have stopped loading without a picture, or still show
  // one while a new one is on its way.
  bool groupDone(const LookGroup *group) const {
    for (const Look *look : group->looks())
      if (look->loadingIndicator() || look->thumbnail().isNull())
        return false;
    return true;
  }

  static Look *lookByFile(const LookGroup *group, const QString &file) {
    for (Look *look : group->looks())
      if (look->fileName() == file)
        return look;
    return nullptr;
  }

  TempDir m_root;
  QList<LookGroup *> m_groups;
  std::unique_ptr<LooksModel> m_model;
  // Written on the worker's thread and read by the test while it waits.
  std::atomic<int> m_answers{0};
  std::mutex m_lock;
  QStringList m_uids;
};

// Mean channel distance from grey over the picture.
double greyDistance(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  double sum = 0.0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb p = rgb.pixel(x, y);
      // A grey pixel adds 0, while one of red 200, green 150 and blue 100 adds 50 + 50 = 100. The
      // result is the average over the pixels, so the picture must not be empty.
      sum += std::abs(qRed(p) - qGreen(p)) + std::abs(qGreen(p) - qBlue(p));
    }
  return sum / (rgb.width() * rgb.height());
}

TEST_F(LooksRendererTest, AnOpenedGroupIsRenderedOnceOnThePhotoAndClosedGroupsNotAtAll) {
  LookGroup *monochrome = m_groups[1];
  m_model->setThumbnailImage(kCoffee, nullptr);
  countAnswers();
  // Opened while the photo still loads: asked for now and again once it has loaded, rendered once.
  monochrome->expand();
  // Waiting this way keeps the event loop running, which the model needs to receive results from
  // the worker.
  ASSERT_TRUE(QTest::qWaitFor([&] { return groupDone(monochrome); }, 30000));
  // Leaves time for a second, unwanted round of answers to show up in the count.
  QTest::qWait(100);
  EXPECT_EQ(m_answers.load(), monochrome->looks().size());
  QSet<QString> ids;
  for (const Look *look : monochrome->looks())
    ids.insert(look->id());
  // Together with the count above, this proves one answer for each look rather than several for
  // one and none for another.
  EXPECT_EQ(QSet<QString>(m_uids.begin(), m_uids.end()), ids);
  for (const LookGroup *closed : {m_groups[0], m_groups[2]})
    for (const Look *look : closed->looks())
      EXPECT_TRUE(look->thumbnail().isNull()) << look->name().toStdString();

  // The looks change the photo as their names say: the coffee photo is colourful, black and white is
  // grey, sepia warm.
  const QImage source = m_model->thumbnailProcessor()->sourceImage();
  EXPECT_GT(greyDistance(source), 20.0);
  const QImage neutral = lookByFile(monochrome, QStringLiteral("bw-neutral.cube"))->thumbnail();
  EXPECT_EQ(neutral.size(), source.size());
  // The limit is a little above 0 to leave room for rounding in the LUT and the conversion.
  EXPECT_LT(greyDistance(neutral), 2.0);
  const QImage sepia = lookByFile(monochrome, QStringLiteral("bw-sepia.cube"))->thumbnail();
  const QRgb middle = sepia.pixel(sepia.width() / 2, sepia.height() / 2);
  EXPECT_GT(qRed(middle), qBlue(middle));
}

TEST_F(LooksRendererTest, ANewPhotoRendersTheOpenGroupsAgainAndDropsTheOldResults) {
  LookGroup *colour = m_groups[2];
  m_model->setThumbnailImage(kCoffee, nullptr);
  colour->expand();
  ASSERT_TRUE(QTest::qWaitFor([&] { return groupDone(colour); }, 30000));
  const QImage coffee = colour->looks().first()->thumbnail();

  // A late answer of the coffee renderer, as a released worker might still send it.
  const QSharedPointer<ThumbnailProcessor> previous = m_model->thumbnailProcessor();
  // The group stays expanded, so the new photo alone has to trigger its rendering; nothing opens
  // it again.
  m_model->setThumbnailImage(kAstronaut, nullptr);
  // Carries the path of the coffee photo, which is no longer the current one, so the model must
  // drop it.
  emit previous->setThumbnailAsync(colour->looks().first()->id(), coffee, kCoffee, false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(colour->looks().first()->thumbnail().isNull());
  EXPECT_TRUE(colour->looks().first()->loadingIndicator());
  ASSERT_TRUE(QTest::qWaitFor([&] { return groupDone(colour); }, 30000));
  EXPECT_NE(colour->looks().first()->thumbnail(), coffee);
  for (const Look *look : m_groups[0]->looks())
    EXPECT_TRUE(look->thumbnail().isNull());
}

TEST_F(LooksRendererTest, DroppingTheModelMidRenderWaitsForAtMostOneApply) {
  m_model->setThumbnailImage(kCoffee, nullptr);
  countAnswers();
  for (LookGroup *group : qAsConst(m_groups))
    group->expand();
  // The first answer proves that the worker is in the middle of its queue when the model is
  // dropped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_answers.load() > 0; }, 30000));
  const int before = m_answers.load();
  m_model.reset();
  // One answer more than before is allowed, for the look being applied at that moment; the rest of
  // the queue must be abandoned.
  const int after = m_answers.load();
  EXPECT_LE(after - before, 1);
  EXPECT_LT(after, 14);
  QTest::qWait(50);
  // Nothing may arrive after the model is gone, so the count has to hold still over the pause.
  EXPECT_EQ(m_answers.load(), after);
}

} // namespace
