// The presets panel's favourites: read-only copies in the "Favorites" group, kept from one start to the
// next in the settings and across every reload of the groups.
#include "browsers/presets/presetwidget.h"

#include <QSettings>

#include "browsers/presets/presetmodel.h"
#include "browsers/presets/presetnames.h"
#include "browsers/presets/presetsfavoritesmanager.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"

namespace {

// These names are the stored format: restoreFavorites must read what saveFavorites wrote, and
// changing one loses the favourites users have.
const char *const favoritesKey = "favorite-presets";
const char *const groupNameKey = "groupName";
const char *const presetNameKey = "presetName";
const char *const uidKey = "uid";

} // namespace

// The Favorites group exists only while it is needed. It has to be there before addFavoriteCopy,
// because the favourites manager looks for it in the model and makes no copy without it; it goes
// again with the last favourite.
void PresetWidget::addPresetToFavorites(QSharedPointer<Preset> preset, bool checked) {
  if (checked) {
    if (!findFavoritesGroup(m_manager))
      createFavoritesGroup();
    addFavoriteCopy(preset);
  } else {
    removeFromFavorites(preset);
  }
}

void PresetWidget::createFavoritesGroup() {
  if (!m_manager)
    return;
  auto *group = new PresetGroup(favoritesGroupName());
  group->setReadOnly(true);
  // Position 0 puts the favourites before the other groups. A group the manager refuses is still
  // ours and is deleted here.
  if (!m_manager->insertGroup(group, 0))
    delete group;
}

void PresetWidget::addFavoriteCopy(const QSharedPointer<Preset> &preset) {
  const QModelIndex source = m_model->indexOfPreset(preset);
  const QModelIndex copy = m_favoritesManager->addFavorite(source);
  // Without a copy the preset must not show a star. For a preset that already has one, the known
  // copy comes back and its flags are just set again.
  if (!copy.isValid())
    return;
  // The copy's row is made after the source's index was taken; the source is looked up again.
  m_model->setPresetFavorite(m_model->indexOfPreset(preset), true);
  m_model->setPresetFavorite(copy, true);
}

void PresetWidget::removeFromFavorites(const QSharedPointer<Preset> &preset) {
  const QModelIndex own = m_favoritesManager->favoriteIndex(m_model->indexOfPreset(preset));
  m_model->setPresetFavorite(own, false);
  // Only after the removal can the group turn out to be empty.
  removeFavoritesGroupWhenEmpty();
}

void PresetWidget::removeFavoritesGroupWhenEmpty() {
  PresetGroup *favorites = findFavoritesGroup(m_manager);
  if (favorites && favorites->presets().isEmpty())
    m_manager->removeGroup(favorites);
}

// Describes the favourites by names and uid instead of pointers or rows, which do not outlive a
// reload. They come in the order of the copies, so adding them again one by one keeps that order.
QList<PresetWidget::FavoriteIdentity> PresetWidget::favoriteIdentities() const {
  QList<FavoriteIdentity> identities;
  for (const QSharedPointer<Preset> &preset : m_favoritesManager->favoritePresets()) {
    if (preset->group())
      identities << FavoriteIdentity{preset->group()->name(QString()), preset->name(), preset->uid()};
  }
  return identities;
}

QSharedPointer<Preset> PresetWidget::findFavoriteSource(const FavoriteIdentity &identity) const {
  const PresetGroup *group = m_manager ? m_manager->groupByName(identity.groupName) : nullptr;
  // A copy must not become the source of another copy.
  if (!group || isFavoritesGroup(group))
    return QSharedPointer<Preset>();
  const QList<QSharedPointer<Preset>> presets = group->presets();
  // The same uid and name first, then the uid alone (a renamed preset), then the last of that name.
  for (const QSharedPointer<Preset> &preset : presets) {
    if (preset->uid() == identity.uid && preset->name() == identity.presetName)
      return preset;
  }
  QSharedPointer<Preset> byUid;
  int uidMatches = 0;
  for (const QSharedPointer<Preset> &preset : presets) {
    if (preset->uid() == identity.uid) {
      byUid = preset;
      ++uidMatches;
    }
  }
  // A uid counts alone only when one preset has it. Say "Warm" with uid 5 is sought: a single
  // preset with uid 5 is taken even if it is now called "Cool", but with two of them, neither
  // called "Warm", the uid decides nothing and the name is tried.
  if (uidMatches == 1)
    return byUid;
  for (auto it = presets.crbegin(); it != presets.crend(); ++it) {
    if ((*it)->name() == identity.presetName)
      return *it;
  }
  return QSharedPointer<Preset>();
}

// The manager must be set; both callers check it. With createEmptyGroup, an identity whose group
// exists but whose preset is gone still brings up the Favorites group, only without a copy;
// otherwise it is skipped.
void PresetWidget::restoreFavoriteIdentities(const QList<FavoriteIdentity> &identities,
                                             bool createEmptyGroup) {
  for (const FavoriteIdentity &identity : identities) {
    const PresetGroup *group = m_manager->groupByName(identity.groupName);
    if (!group || isFavoritesGroup(group))
      continue;
    const QSharedPointer<Preset> source = findFavoriteSource(identity);
    if (!source && !createEmptyGroup)
      continue;
    // Looked up in each round, as an earlier one may have made the group; it is made only once
    // some identity needs it.
    if (!findFavoritesGroup(m_manager))
      createFavoritesGroup();
    // Two identities can lead to the same preset, for instance one by its uid and one by its name;
    // it gets one copy.
    if (source && !m_favoritesManager->copyOf(source))
      addFavoriteCopy(source);
  }
}

void PresetWidget::restoreFavorites() {
  if (!m_manager)
    return;
  QSettings settings;
  QList<FavoriteIdentity> identities;
  const int count = settings.beginReadArray(QLatin1String(favoritesKey));
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    // An entry without a uid gets -1, so it is normally found by its name.
    identities << FavoriteIdentity{settings.value(QLatin1String(groupNameKey)).toString(),
                                   settings.value(QLatin1String(presetNameKey)).toString(),
                                   settings.value(QLatin1String(uidKey), -1).toInt()};
  }
  settings.endArray();
  if (count == 0) {
    // Favourites stored as "group-preset" texts by earlier versions.
    settings.beginGroup(QLatin1String(favoritesKey));
    for (const QString &key : settings.childKeys()) {
      // The text "Film-Warm" gives the group "Film" and the preset "Warm". An empty list stored by
      // saveFavorites also comes here, with only its "size" entry of 0; that has no dash, makes
      // one piece and is passed over.
      const QStringList pieces = settings.value(key).toString().split(QLatin1Char('-'));
      if (pieces.size() >= 2)
        identities << FavoriteIdentity{pieces.at(0), pieces.at(1), -1};
    }
    settings.endGroup();
  }
  restoreFavoriteIdentities(identities, true);
}

void PresetWidget::saveFavorites() {
  QSettings settings;
  // Clears everything under the key first, so that no entries stay behind when the list shrinks,
  // say from five to three, and the older texts under the same key go too.
  settings.remove(QLatin1String(favoritesKey));
  const QList<FavoriteIdentity> identities = favoriteIdentities();
  // The size is given at the start, so an empty list is stored as well, with the size 0.
  settings.beginWriteArray(QLatin1String(favoritesKey), identities.size());
  for (int i = 0; i < identities.size(); ++i) {
    settings.setArrayIndex(i);
    settings.setValue(QLatin1String(groupNameKey), identities.at(i).groupName);
    settings.setValue(QLatin1String(presetNameKey), identities.at(i).presetName);
    settings.setValue(QLatin1String(uidKey), identities.at(i).uid);
  }
  settings.endArray();
}
