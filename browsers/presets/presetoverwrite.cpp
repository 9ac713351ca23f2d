/*
 * Rewrites a preset in place, so that pointers held to the stored object keep working, and renames
 * one; both end by dropping the icons cached for the old state.
 */
#include "browsers/presets/presetoverwrite.h"

#include "presets/preset.h"

void overwritePresetContent(const QSharedPointer<Preset> &stored, const QSharedPointer<Preset> &content) {
  if (!stored || !content || stored == content)
    return;
  // Read before copyFrom and written back after it, so the stored preset keeps these five whatever
  // the copy does to them.
  PresetGroup *const group = stored->group();
  const int uid = stored->uid();
  const bool readOnly = stored->isReadOnly();
  const bool builtIn = stored->isBuiltIn();
  const bool current = stored->isCurrent();
  stored->copyFrom(*content);
  stored->setGroup(group);
  stored->setUid(uid);
  stored->setReadOnly(readOnly);
  stored->setBuiltIn(builtIn);
  stored->setCurrent(current);
  stored->clearIconCache();
}

void setShownPresetName(const QSharedPointer<Preset> &preset, const QString &name) {
  if (!preset)
    return;
  QMap<QString, QString> names = preset->names();
  names.insert(QStringLiteral("user"), name);
  preset->setNames(names);
  preset->setName(name);
  preset->clearIconCache();
}
