/*
 * Checks how the looks model exposes groups and looks, builds thumbnail requests, accepts results
 * and works with the favorites manager. Each test fills a model with groups made from folders on
 * disk, then acts on the model or the manager and inspects rows, Look objects or settings. The
 * Look objects carry the favorite flag, thumbnail and loading state themselves, so several models
 * over the same groups share that state. Renderer results are emitted by hand on the processor's
 * signal, which makes their timing controllable.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <thread>

#include "browsers/looks/looksfavoritesmanager.h"
#include "browsers/looks/looksmodel.h"
#include "document/qvtlplatform.h"
#include "document/thumbnailprocessor.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "tests/looks/looksfixture.h"

namespace {

class LooksModelTest : public LooksFixture {
protected:
  // A user folder group of size-2 ".cube" files.
  LookGroup *folder(const QString &name, const QStringList &files) {
    for (const QString &file : files)
      touch(QStringLiteral("user/") + name + QLatin1Char('/') + file);
    return keep(LookGroup::fromFolder(path(), QStringLiteral("user/") + name, QStringLiteral("user")));
  }

  void fill(LooksModel &model) {
    // Both folders hold an Amber.cube, so a look's name alone does not identify it. Sun-Set has a
    // dash of its own, so splitting Warm-Sun-Set at the last dash would give the wrong group,
    // Warm-Sun.
    m_warm = folder(QStringLiteral("Warm"), {QStringLiteral("Amber.cube"), QStringLiteral("Sun-Set.cube")});
    m_cool = folder(QStringLiteral("Cool"), {QStringLiteral("Amber.cube"), QStringLiteral("Ice.cube")});
    model.setGroups({m_warm, m_cool});
  }

  // Returns the first match, or null when the group has no look of that name; the tests use the
  // result without checking it.
  static Look *lookNamed(LookGroup *group, const QString &name) {
    for (Look *look : group->looks())
      if (look->name() == name)
        return look;
    return nullptr;
  }

  LookGroup *m_warm = nullptr;
  LookGroup *m_cool = nullptr;
};

TEST_F(LooksModelTest, GroupsAndLooksCarryTheirObjectsUnderRole257) {
  LooksModel model;
  fill(model);
  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex warm = model.index(0, 0);
  EXPECT_EQ(warm.data(Qt::UserRole + 1).value<LookGroup *>(), m_warm);
  ASSERT_EQ(model.rowCount(warm), 2);
  const QModelIndex look = model.index(0, 0, warm);
  EXPECT_EQ(look.data(Qt::UserRole + 1).value<Look *>(), m_warm->looks().first());
  EXPECT_EQ(look.data(Qt::ToolTipRole), look.data(Qt::DisplayRole));
  EXPECT_FALSE(model.flags(look) & Qt::ItemIsEditable);
  // The lookup by name is case-sensitive: warm does not find the group Warm.
  EXPECT_FALSE(model.groupIndexByName(QStringLiteral("warm")).isValid());
  EXPECT_EQ(model.groupIndexByName(QStringLiteral("Cool")), model.index(1, 0));
}

TEST_F(LooksModelTest, AGroupRowNeverBecomesTheCurrentLook) {
  LooksModel model;
  fill(model);
  QSignalSpy changed(&model, &LooksModel::currentLookChanged);
  const QModelIndex look = model.index(1, 0, model.index(0, 0));
  model.setCurrentLook(look);
  // Choosing the current look again is not swallowed: the signal is sent a second time, hence the
  // count of two.
  model.setCurrentLook(look);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(model.currentLook(), look);
  // A group row is not ignored but clears the current look.
  model.setCurrentLook(model.index(0, 0));
  EXPECT_FALSE(model.currentLook().isValid());
}

TEST_F(LooksModelTest, RequestsSpellTheLookIdAsTheOutputLut) {
  LooksModel model;
  fill(model);
  // The group row stands for its two looks and the invalid index adds nothing, which gives two
  // requests.
  const QList<ThumbnailInfo> requests = model.thumbnailRequests({model.index(1, 0), QModelIndex()});
  ASSERT_EQ(requests.size(), 2);
  const VTLParams &layer = requests.first().params->block(0);
  EXPECT_EQ(requests.first().uid.toString(), m_cool->looks().first()->id());
  // Turning the GUID back into text must give the id exactly, since the same id is the request's
  // uid by which the result finds its rows.
  EXPECT_EQ(QString::fromStdString(guidToHex(layer.outLUT)), m_cool->looks().first()->id());
  EXPECT_TRUE(layer.boutLUT);
  EXPECT_TRUE(layer.bGroupLooks);
  EXPECT_EQ(layer.iOutLUTstrength, 100);
  EXPECT_EQ(layer.vtOpacity, 100);

  // A look without an id must leave the output LUT empty, so no other look is applied by accident.
  Look noId;
  EXPECT_TRUE(LooksModel::thumbnailRequest(&noId).params->block(0).outLUT.isNone());
}

TEST_F(LooksModelTest, ResultsReachEveryRowOfTheIdAndOnlyForTheCurrentRenderer) {
  // Photos without a file of their own: an empty path, with the photo's platform.
  QVTLPlatform withoutFile(static_cast<IVTLPlatform *>(nullptr));
  LooksModel model;
  fill(model);
  LooksFavoritesManager favorites;
  Look *amber = m_warm->looks().first();
  favorites.setLookFavorite(&model, amber, true);
  // Taken after starring, because the favorites group is inserted first and shifts the other rows.
  // The two rows are the original and its copy; the Amber of the Cool group has another id and is
  // not among them.
  const QList<QModelIndex> rows = model.lookIndexesById(amber->id());
  ASSERT_EQ(rows.size(), 2);

  model.setThumbnailImage(QString(), &withoutFile);
  QImage tile(8, 8, QImage::Format_RGB32);
  tile.fill(Qt::red);
  // The empty path matches the photo set above, so this result counts as current and has to reach
  // both rows.
  emit model.thumbnailProcessor()->setThumbnailAsync(amber->id(), tile, QString(), false);
  // Delivers the result in case it was queued for the model's thread.
  QCoreApplication::processEvents();
  for (const QModelIndex &row : rows) {
    EXPECT_EQ(LooksModel::lookAt(row)->thumbnail(), tile);
    EXPECT_FALSE(LooksModel::lookAt(row)->loadingIndicator());
  }

  // A result already on its way from a released renderer of another photo without a file shares the
  // empty path: still dropped.
  model.setThumbnailImage(QString(), &withoutFile);
  // The shared pointer keeps the old renderer alive after the model replaces it, so it can still
  // serve as the sender.
  const QSharedPointer<ThumbnailProcessor> previous = model.thumbnailProcessor();
  // Emitting from another thread queues the result for the model's thread. Joining before the
  // photo changes guarantees that it is already waiting when the renderer is replaced.
  std::thread worker([&]() { emit previous->setThumbnailAsync(amber->id(), tile, QString(), false); });
  worker.join();
  model.setThumbnailImage(QString(), &withoutFile);
  QCoreApplication::processEvents();
  // The red tile of the first half must be gone as well: a new photo clears the thumbnail and
  // turns the loading indicator on again.
  EXPECT_TRUE(amber->thumbnail().isNull());
  EXPECT_TRUE(amber->loadingIndicator());
}

TEST_F(LooksModelTest, AGroupIsRequestedOncePerPhoto) {
  LooksModel model;
  fill(model);
  model.setThumbnailImage(QStringLiteral("/nonexistent/photo.jpg"), nullptr);
  // The renderer is stopped first, so that the pending count reflects what the model asks for and
  // not how fast the worker takes requests.
  model.thumbnailProcessor()->stop(true);
  const QModelIndex cool = model.index(1, 0);
  model.groupStatusChanged(cool, true);
  const int once = model.thumbnailProcessor()->pendingRequestCount();
  // Neither opening the same group again nor closing another one may add requests for this photo.
  model.groupStatusChanged(cool, true);
  model.groupStatusChanged(model.index(0, 0), false);
  EXPECT_EQ(model.thumbnailProcessor()->pendingRequestCount(), once);
}

TEST_F(LooksModelTest, StarringMakesTheFavoritesGroupFirstAndUnstarringTheLastRemovesIt) {
  LooksModel model;
  fill(model);
  LooksFavoritesManager favorites;
  Look *amber = m_warm->looks().first();
  favorites.setLookFavorite(&model, amber, true);
  ASSERT_EQ(model.rowCount(), 3);
  // The favorites group takes row 0, which moves Warm to row 1 and Cool to row 2.
  EXPECT_EQ(LooksModel::groupAt(model.index(0, 0)), favorites.favoritesGroup());
  ASSERT_EQ(favorites.favoritesGroup()->looks().size(), 1);
  Look *copy = favorites.favoritesGroup()->looks().first();
  EXPECT_TRUE(copy->isFavorite());
  EXPECT_TRUE(amber->isFavorite());
  // The shared id links copy and original, so a result or a star can find both.
  EXPECT_EQ(copy->id(), amber->id());

  // A second star on the same look returns the existing copy.
  const QModelIndex again = favorites.addFavorite(model.indexOfLook(amber));
  EXPECT_EQ(LooksModel::lookAt(again), copy);
  EXPECT_EQ(favorites.favoritesGroup()->looks().size(), 1);

  // Unstarring from the copy's side.
  favorites.setLookFavorite(&model, copy, false);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_FALSE(amber->isFavorite());
  // The manager must let go of the group once it has left the model, or the next star would use a
  // removed group.
  EXPECT_EQ(favorites.favoritesGroup(), nullptr);
}

TEST_F(LooksModelTest, AUserFolderNamedFavoritesIsNotTheFavouritesGroup) {
  LooksModel model;
  LookGroup *user = folder(QStringLiteral("Favorites"), {QStringLiteral("Mine.cube")});
  fill(model);
  // Position 2 puts the user's folder behind Warm and Cool.
  model.appendGroupItem(user, 2);
  LooksFavoritesManager favorites;
  favorites.setLookFavorite(&model, m_cool->looks().last(), true);
  // The star must go to the manager's own group, which is told apart by object and not by name.
  EXPECT_EQ(user->looks().size(), 1);
  EXPECT_EQ(favorites.favoritesGroup()->looks().size(), 1);
  favorites.setLookFavorite(&model, m_cool->looks().last(), false);
  // Removing the last star takes away the manager's group only; the user's folder of the same name
  // stays with its look.
  EXPECT_TRUE(model.groupIndex(user).isValid());
  EXPECT_EQ(user->looks().size(), 1);
}

TEST_F(LooksModelTest, FavouritesComeBackByIdIncludingSameNamesAndDashes) {
  QSettings settings(path(QStringLiteral("fav.ini")), QSettings::IniFormat);
  {
    LooksModel model;
    fill(model);
    LooksFavoritesManager favorites;
    favorites.setLookFavorite(&model, lookNamed(m_warm, QStringLiteral("Amber")), true);
    // The second Amber would overwrite the first if entries were stored by name, leaving two
    // favorites instead of the three expected below.
    favorites.setLookFavorite(&model, lookNamed(m_cool, QStringLiteral("Amber")), true);
    favorites.setLookFavorite(&model, lookNamed(m_warm, QStringLiteral("Sun-Set")), true);
    favorites.saveFavorites(settings);
  }
  // The second model uses the same Look objects, so their flags are cleared first; otherwise the
  // checks would pass without anything being loaded.
  for (LookGroup *group : {m_warm, m_cool})
    for (Look *look : group->looks())
      look->setFavorite(false);
  LooksModel model;
  model.setGroups({m_warm, m_cool});
  LooksFavoritesManager favorites;
  favorites.loadFavorites(settings, &model);
  ASSERT_NE(favorites.favoritesGroup(), nullptr);
  EXPECT_EQ(favorites.favoritesGroup()->looks().size(), 3);
  EXPECT_TRUE(lookNamed(m_warm, QStringLiteral("Amber"))->isFavorite());
  EXPECT_TRUE(lookNamed(m_cool, QStringLiteral("Amber"))->isFavorite());
  EXPECT_TRUE(lookNamed(m_warm, QStringLiteral("Sun-Set"))->isFavorite());
  EXPECT_FALSE(lookNamed(m_cool, QStringLiteral("Ice"))->isFavorite());
}

TEST_F(LooksModelTest, OlderEntriesByDisplayNameAreReadOnce) {
  QSettings settings(path(QStringLiteral("old.ini")), QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("favorite-looks"));
  // The older form has the look's name as key and group, dash, look as value. This one must
  // resolve to the group Warm and the look Sun-Set.
  settings.setValue(QStringLiteral("Sun-Set"), QStringLiteral("Warm-Sun-Set"));
  settings.setValue(QStringLiteral("Ice"), QStringLiteral("Cool-Ice"));
  // This entry names a group that does not exist and the next has no dash at all; both must be
  // passed over without stopping the load.
  settings.setValue(QStringLiteral("Gone"), QStringLiteral("Nowhere-Gone"));
  settings.setValue(QStringLiteral("NoDash"), QStringLiteral("NoDash"));
  settings.endGroup();
  LooksModel model;
  fill(model);
  LooksFavoritesManager favorites;
  favorites.loadFavorites(settings, &model);
  EXPECT_TRUE(lookNamed(m_warm, QStringLiteral("Sun-Set"))->isFavorite());
  EXPECT_TRUE(lookNamed(m_cool, QStringLiteral("Ice"))->isFavorite());
  // Saving replaces the old name keys with ids, so the four entries shrink to the two that were
  // resolved.
  favorites.saveFavorites(settings);
  settings.beginGroup(QStringLiteral("favorite-looks"));
  QStringList keys = settings.childKeys();
  // Both lists are sorted because the order of the keys is not part of the check.
  keys.sort();
  QStringList expected{lookNamed(m_warm, QStringLiteral("Sun-Set"))->id(),
                       lookNamed(m_cool, QStringLiteral("Ice"))->id()};
  expected.sort();
  EXPECT_EQ(keys, expected);
}

} // namespace
