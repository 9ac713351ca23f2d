/*
 * Stars and unstars presets through the panel and checks the group of copies that results. The
 * tests act through addPresetToFavorites() or a click on a tile's star, then read the outcome from
 * the manager's groups, the model's items and the panel's favourites manager. These three must
 * agree: a copy has a row of its own, and its source shows the star too. Stored favourites are
 * checked by saving, rebuilding manager and panel, and restoring, in that order.
 */
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "browsers/presets/presetcatalogitem.h"
#include "browsers/presets/presetnames.h"
#include "browsers/presets/presetsfavoritesmanager.h"
#include "tests/browsers/presets/presetwidgetfixture.h"

namespace {

// The helpers look up the current manager and widget on each call, so they stay usable after
// restart() has replaced both.
class PresetFavoritesTest : public PresetWidgetFixture {
protected:
  // Null while nothing is starred, hence the ASSERT_NE in the tests before the group is used.
  PresetGroup *favorites() const { return findFavoritesGroup(m_manager.get()); }
  // Reads the flag from the model's item, which is what the views are given. A preset without a
  // row counts as unstarred, and the validity check keeps the null pointer of an invalid index
  // from being followed.
  bool starred(const QSharedPointer<Preset> &p) const {
    const QModelIndex index = m_widget->model()->indexOfPreset(p);
    return index.isValid() && static_cast<PresetItem *>(index.internalPointer())->isFavorite();
  }
  QSharedPointer<Preset> copyOf(const QString &groupName, const QString &name) const {
    return m_widget->favoritesManager()->copyOf(preset(groupName, name));
  }
  // A restart: a new manager read from the folder, a new panel, the stored favourites restored.
  void restart() {
    // Saving comes first because it needs the old panel, and the panel goes before loadManager()
    // replaces the manager it works on.
    m_widget->saveFavorites();
    m_widget.reset();
    loadManager();
    makeWidget();
    m_widget->restoreFavorites();
  }
};

TEST_F(PresetFavoritesTest, AStarAddsAReadOnlyCopyShownFirst) {
  makeWidget()->show();
  const QSharedPointer<Preset> beach = preset(QStringLiteral("Travel"), QStringLiteral("Beach"));
  m_widget->addPresetToFavorites(beach, true);
  m_widget->addPresetToFavorites(preset(QStringLiteral("Family"), QStringLiteral("Kids")), true);
  ASSERT_NE(favorites(), nullptr);
  EXPECT_EQ(m_manager->groups().first(), favorites());
  EXPECT_EQ(presetNames(favorites()), (QStringList{QStringLiteral("Beach"), QStringLiteral("Kids")}));
  const QSharedPointer<Preset> copy = favorites()->presets().first();
  EXPECT_TRUE(copy->isReadOnly());
  // Copy and source share one uid, so the uid alone does not tell the two rows apart.
  EXPECT_EQ(copy->uid(), beach->uid());
  EXPECT_TRUE(starred(beach));
  EXPECT_TRUE(starred(copy));
  // First in both views.
  EXPECT_EQ(m_widget->model()->index(0, 0).data().toString(), QStringLiteral("Favorites"));
  ThumbnailWidget *copyTile = thumbnails()->thumbnailWidget(m_widget->model()->indexOfPreset(copy));
  ASSERT_NE(copyTile, nullptr);
  EXPECT_TRUE(copyTile->isStarred());
  EXPECT_FALSE(m_widget->model()->flags(m_widget->model()->indexOfPreset(copy)) & Qt::ItemIsDragEnabled);
  // A second star on the same preset makes no second copy.
  m_widget->addPresetToFavorites(beach, true);
  // Three calls, two copies: Beach, Kids, and Beach again without effect.
  EXPECT_EQ(favorites()->count(), 2);
}

TEST_F(PresetFavoritesTest, UnstarringEitherRowRemovesTheCopyAndTheLastRemovesTheGroup) {
  makeWidget();
  const QSharedPointer<Preset> beach = preset(QStringLiteral("Travel"), QStringLiteral("Beach"));
  const QSharedPointer<Preset> kids = preset(QStringLiteral("Family"), QStringLiteral("Kids"));
  m_widget->addPresetToFavorites(beach, true);
  m_widget->addPresetToFavorites(kids, true);
  // The copy's star.
  m_widget->addPresetToFavorites(copyOf(QStringLiteral("Family"), QStringLiteral("Kids")), false);
  EXPECT_EQ(presetNames(favorites()), QStringList{QStringLiteral("Beach")});
  EXPECT_FALSE(starred(kids));
  // The source's star, the last one.
  m_widget->addPresetToFavorites(beach, false);
  EXPECT_EQ(favorites(), nullptr);
  EXPECT_FALSE(starred(beach));
  // The group itself is gone, not merely empty.
  EXPECT_FALSE(groupNames().contains(QStringLiteral("Favorites")));
}

TEST_F(PresetFavoritesTest, DeletingAPresetTakesItsFavouriteWithIt) {
  makeWidget();
  m_widget->addPresetToFavorites(preset(QStringLiteral("Travel"), QStringLiteral("Beach")), true);
  m_widget->addPresetToFavorites(preset(QStringLiteral("Family"), QStringLiteral("Kids")), true);
  // The preset is removed through its group, not through the panel, so the favourites must follow
  // a change they did not start.
  group(QStringLiteral("Travel"))->removePreset(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  EXPECT_EQ(presetNames(favorites()), QStringList{QStringLiteral("Kids")});
  m_manager->removeGroup(group(QStringLiteral("Family")));
  EXPECT_EQ(favorites(), nullptr);
  m_widget->saveFavorites();
  // beginReadArray() returns the stored size, and 0 for an array that does not exist, so either
  // way of storing nothing passes.
  EXPECT_EQ(QSettings().beginReadArray(QStringLiteral("favorite-presets")), 0);
}

TEST_F(PresetFavoritesTest, FavouritesSurviveARestartWhateverTheirNames) {
  addUserGroup(QStringLiteral("Black-White"), {QStringLiteral("Noir/Deep"), QStringLiteral("Silver-Gelatin")},
               50);
  addUserGroup(QStringLiteral("Studio"), {QStringLiteral("Kids")}, 60);
  loadManager();
  makeWidget();
  // Names that break simple storage keys. "Black-White" and "Silver-Gelatin" joined by a dash
  // cannot be split back with certainty, a slash separates groups in QSettings, and the two
  // presets named Kids differ only by their group.
  const QStringList wanted[] = {{QStringLiteral("Black-White"), QStringLiteral("Noir/Deep")},
                                {QStringLiteral("Black-White"), QStringLiteral("Silver-Gelatin")},
                                {QStringLiteral("Family"), QStringLiteral("Kids")},
                                {QStringLiteral("Studio"), QStringLiteral("Kids")}};
  for (const QStringList &w : wanted)
    m_widget->addPresetToFavorites(preset(w.at(0), w.at(1)), true);
  restart();
  ASSERT_NE(favorites(), nullptr);
  EXPECT_EQ(presetNames(favorites()),
            (QStringList{QStringLiteral("Noir/Deep"), QStringLiteral("Silver-Gelatin"),
                         QStringLiteral("Kids"), QStringLiteral("Kids")}));
  for (const QStringList &w : wanted) {
    EXPECT_TRUE(starred(preset(w.at(0), w.at(1)))) << w.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(copyOf(w.at(0), w.at(1)).isNull()) << w.join(QLatin1Char('/')).toStdString();
  }
  // Uid 60 belongs to Studio's Kids, so its copy was not made from the Kids of Family.
  EXPECT_EQ(copyOf(QStringLiteral("Studio"), QStringLiteral("Kids"))->uid(), 60);
}

TEST_F(PresetFavoritesTest, FavouritesSurviveAnOutsideRewriteOfThePresetsFolder) {
  makeWidget();
  m_widget->addPresetToFavorites(preset(QStringLiteral("Travel"), QStringLiteral("City")), true);
  m_widget->addPresetToFavorites(preset(QStringLiteral("Family"), QStringLiteral("Portrait")), true);
  // Another program rewrites a group file; the folder is read again and every group is replaced.
  writeText(
      presetFile(QStringLiteral("Travel.preset")),
      groupDocument(QStringLiteral("Travel"), {QStringLiteral("Harbour"), QStringLiteral("City")}, false, 1));
  m_synchronizer->checkFolder();
  // Confirms that the new file has been read, with Harbour in and Beach out, before the favourites
  // are judged.
  ASSERT_EQ(presetNames(group(QStringLiteral("Travel"))),
            (QStringList{QStringLiteral("Harbour"), QStringLiteral("City")}));
  ASSERT_NE(favorites(), nullptr);
  EXPECT_EQ(m_manager->groups().first(), favorites());
  EXPECT_EQ(presetNames(favorites()), (QStringList{QStringLiteral("City"), QStringLiteral("Portrait")}));
  EXPECT_TRUE(starred(preset(QStringLiteral("Travel"), QStringLiteral("City"))));
  restart();
  EXPECT_EQ(presetNames(favorites()), (QStringList{QStringLiteral("City"), QStringLiteral("Portrait")}));
}

TEST_F(PresetFavoritesTest, StoredFavouritesOfAnEarlierVersionAreRead) {
  QSettings settings;
  settings.beginGroup(QStringLiteral("favorite-presets"));
  // The older layout has one key per preset with "group-preset" as its value: "Travel-City" gives
  // City in Travel. The next two entries, a preset that does not exist and a value without a dash,
  // must be skipped without losing City.
  settings.setValue(QStringLiteral("City"), QStringLiteral("Travel-City"));
  settings.setValue(QStringLiteral("Gone"), QStringLiteral("Travel-Gone"));
  settings.setValue(QStringLiteral("Nothing"), QStringLiteral("NoDash"));
  settings.endGroup();
  makeWidget()->restoreFavorites();
  ASSERT_NE(favorites(), nullptr);
  EXPECT_EQ(presetNames(favorites()), QStringList{QStringLiteral("City")});
}

} // namespace

namespace {

TEST_F(PresetFavoritesTest, TheStarsOfTheTilesAddAndRemove) {
  makeWidget()->show();
  group(QStringLiteral("Travel"))->expand();
  const QSharedPointer<Preset> beach = preset(QStringLiteral("Travel"), QStringLiteral("Beach"));
  // Finds the button anew each time, since a tile may be gone after a click. The preset must have
  // a tile, as nothing here checks for null.
  auto star = [this](const QSharedPointer<Preset> &p) {
    return thumbnails()
        ->thumbnailWidget(m_widget->model()->indexOfPreset(p))
        ->findChild<QToolButton *>(QStringLiteral("favoriteButton"));
  };
  QTest::mouseClick(star(beach), Qt::LeftButton);
  ASSERT_NE(favorites(), nullptr);
  favorites()->expand();
  const QSharedPointer<Preset> copy = copyOf(QStringLiteral("Travel"), QStringLiteral("Beach"));
  ASSERT_TRUE(star(copy)->isChecked());
  // The copy's own tile goes while its star's click is handled.
  QTest::mouseClick(star(copy), Qt::LeftButton);
  // Deletes at once the objects waiting from deleteLater(), which would otherwise stay until
  // control returned to the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(favorites(), nullptr);
  // The click on the copy's star has cleared the star of the source as well.
  EXPECT_FALSE(star(beach)->isChecked());
}

} // namespace
