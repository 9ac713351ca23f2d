/*
 * Looks a name up in one batch of preset groups after another: the built-in resource files first,
 * and the folder loader only when all of them have missed. One helper searches each batch and then
 * deletes it, so a preset outlives its group only through the shared pointers the helper hands
 * back. The first built-in preset is collected along the way as the possible fallback.
 */
#include "hostedition/presetlookup.h"

#include <QList>
#include <QStringList>

#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetfolderloader.h"
#include "presets/presetgroup.h"

namespace {

const char *const kBuiltInFiles[] = {
    ":/presets/tessara.preset",          ":/presets/solvenne.preset",
    ":/presets/quarvel_eyes.preset",     ":/presets/quarvel_skin.preset",
    ":/presets/quarvel_detail.preset",   ":/presets/quarvel_color.preset",
    ":/presets/quarvel_exposure.preset", ":/presets/quarvel_lifestyle.preset",
    ":/presets/outdoors.preset",
};

// Searches the groups and deletes them; the groups are ours once read from their files.
QSharedPointer<Preset> searchGroups(const QList<PresetGroup *> &groups, const QString &name,
                                    QSharedPointer<Preset> *firstSeen) {
  QSharedPointer<Preset> found;
  for (PresetGroup *group : groups) {
    if (found)
      break;
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      // The caller passes the same pointer for each built-in file, so it is filled once; a file
      // without presets leaves it to the next.
      if (firstSeen != nullptr && !*firstSeen)
        *firstSeen = preset;
      if (preset->name() == name) {
        found = preset;
        break;
      }
    }
  }
  // Deletes the groups behind the match too, which the loop no longer visited.
  qDeleteAll(groups);
  return found;
}

} // namespace

QSharedPointer<Preset> getPresetWithName(const QString &name, PresetFallback fallback) {
  QSharedPointer<Preset> firstBuiltIn;
  for (const char *path : kBuiltInFiles) {
    const PresetFile file(QString::fromLatin1(path), 1, false);
    if (QSharedPointer<Preset> found = searchGroups(file.groups(), name, &firstBuiltIn))
      return found;
  }
  PresetFolderLoader loader;
  loader.load();
  // Null here keeps a user's preset from becoming the fallback.
  if (QSharedPointer<Preset> found = searchGroups(loader.groups(), name, nullptr))
    return found;
  return fallback == PresetFallback::FirstBuiltIn ? firstBuiltIn : QSharedPointer<Preset>();
}
