// The presets panel's import and export of preset files.
#include "browsers/presets/presetwidget.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "browsers/presets/dropnamecollisiondialog.h"
#include "browsers/presets/presetdialogs.h"
#include "browsers/presets/presetmodel.h"
#include "browsers/presets/presetnames.h"
#include "browsers/presets/presetoverwrite.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"
#include "presets/presetgroupfiles.h"
#include "presets/presetmanager.h"
#include "ui_presetwidget.h"

namespace {

// Settings key for the folder the last import read from. Export does not use it and suggests the
// desktop each time.
const char *const savePathKey = "presetSavePath";

QString desktopFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace

// Fills a PresetFile from the first selected index only: a preset, else a group. With nothing
// selected it exports the photo's edited preset, and without one of those it returns silently.
void PresetWidget::exportPreset() {
  PresetFile file;
  QString baseName;
  const QModelIndexList selected = m_ui->presetTextView->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    // The edited preset of the photo, which is in no group.
    if (!m_currentPreset)
      return;
    // A separate copy, so the renaming below leaves m_currentPreset as it is. The deleter is
    // deleteLater, so the object goes when control is back in the event loop, not as the last
    // pointer drops.
    QSharedPointer<Preset> edited(new Preset, &QObject::deleteLater);
    edited->copyFrom(*m_currentPreset);
    edited->setGroup(nullptr);
    edited->setBuiltIn(false);
    edited->setReadOnly(false);
    QMap<QString, QString> names = edited->names();
    const QString suffix = QStringLiteral(" - ") + tr("edited");
    // Every entry of the name map gets the suffix, so "Sunset" becomes "Sunset - edited" whichever
    // entry is shown.
    for (auto it = names.begin(); it != names.end(); ++it)
      it.value() += suffix;
    edited->setNames(names);
    edited->clearIconCache();
    file.setPresets({edited});
    baseName = edited->name();
  } else if (const QSharedPointer<Preset> preset = m_model->presetAt(selected.first())) {
    file.setPresets({preset});
    baseName = preset->name();
  } else if (PresetGroup *group = m_model->groupAt(selected.first())) {
    file.setGroups({group});
    baseName = group->name(QString());
  } else {
    return;
  }

  // A name may hold characters that file systems refuse or that climb out of the folder.
  const QString suggested = desktopFolder() + QLatin1Char('/') + presetGroupFileName(baseName);
  QString path =
      PresetDialogs::getSaveFileName(this, tr("Export to file…"), suggested, QStringLiteral("*.preset"));
  if (path.isEmpty())
    return;
  // The dialog may return a name typed without the extension: "film" is written as "film.preset".
  if (!path.endsWith(QLatin1String(".preset")))
    path += QLatin1String(".preset");
  if (!file.write(path)) {
    PresetDialogs::warning(this, tr("Export Presets"),
                           tr("The presets could not be written to %1.").arg(QDir::toNativeSeparators(path)));
    return;
  }
  emit appEventGenerated("presets", "export");
}

// The order matters: collisions with stored presets are settled before anything is appended, so
// giving up there appends nothing from the file.
void PresetWidget::importPreset() {
  // The helpers called from here use m_manager without checking it themselves.
  if (!m_manager)
    return;
  QSettings settings;
  const QString start = settings.value(QLatin1String(savePathKey), desktopFolder()).toString();
  const QString path =
      PresetDialogs::getOpenFileName(nullptr, tr("Import presets"), start, QStringLiteral("*.preset *.xml"));
  if (path.isEmpty())
    return;
  // Stored before the file is read, so the folder is remembered even when the file turns out to
  // hold nothing readable.
  settings.setValue(QLatin1String(savePathKey), QFileInfo(path).dir().canonicalPath());

  PresetFile file(path, 0, true);
  if (file.groups().isEmpty() && file.presets().isEmpty()) {
    PresetDialogs::warning(this, tr("Import Presets"),
                           tr("%1 holds no presets that can be read.").arg(QDir::toNativeSeparators(path)));
    return;
  }
  // Taken before resolving, which may change the file, so that giving up deletes the groups as
  // they were read.
  const QList<PresetGroup *> readGroups = file.groups();
  if (!resolveImportCollisions(file)) {
    qDeleteAll(readGroups);
    return;
  }

  if (file.groups().isEmpty()) {
    PresetGroup *target = selectedGroup();
    // Loose presets go into the selected group if it can be written to, else into the group for
    // imported presets.
    if (!target || target->isReadOnly()) {
      importIntoImportedPresets(file);
    } else {
      for (const QSharedPointer<Preset> &preset : file.presets())
        target->appendPreset(preset);
    }
  } else {
    // Names are settled for all groups before the first one is handed over.
    renameImportedGroups(file);
    for (PresetGroup *group : file.groups())
      emit requestAppendPresetGroup(group);
  }
  emit appEventGenerated("presets", "import");
}

void PresetWidget::renameImportedGroups(PresetFile &file) {
  // Each group lives in a file named after it: a name, or file name, that a group has already, or the
  // favourites group's name, gets a free "Name 2", "Name 3" ... Imported groups are the user's own.
  QStringList taken;
  // The manager does not know the groups of this file yet, so taken tracks the names given out in
  // this loop. With two groups "Film" and none stored, the first keeps its name and the second
  // becomes "Film 2". File names are compared because different names could lead to the same file.
  for (PresetGroup *group : file.groups()) {
    group->setReadOnly(false);
    group->setBuiltIn(false);
    QString name = freeGroupName(m_manager, group->name(QString()));
    // Each try starts from the group's own name, giving "Film 3" after "Film 2" and not "Film 2
    // 3".
    for (int n = 2; taken.contains(presetGroupFileName(name)); ++n)
      name = freeGroupName(m_manager, QStringLiteral("%1 %2").arg(group->name(QString())).arg(n));
    if (name != group->name(QString()))
      group->setName(name, QStringLiteral("user"));
    taken << presetGroupFileName(name);
  }
}

void PresetWidget::importIntoImportedPresets(PresetFile &file) {
  const QString name = tr("Imported Presets");
  PresetGroup *group = m_manager->groupByName(name);
  if (group && !group->isReadOnly()) {
    for (const QSharedPointer<Preset> &preset : file.presets())
      group->appendPreset(preset);
    return;
  }
  // Reached when the group is missing or read-only. In the second case its name is in use, so the
  // new group needs a free one.
  emit requestAppendPresetGroup(file.toUserGroup(freeGroupName(m_manager, name)));
}

bool PresetWidget::resolveImportCollisions(PresetFile &file) {
  // A list of its own, holding shared pointers: overwriting removes presets from the file during
  // the loop below, which must not disturb the iteration or free the preset at hand.
  QList<QSharedPointer<Preset>> imported = file.presets();
  for (const PresetGroup *group : file.groups())
    imported += group->presets();
  for (const QSharedPointer<Preset> &preset : imported) {
    const QSharedPointer<Preset> stored = m_manager->findPreset(preset->name());
    if (stored && !resolveNameCollision(preset, stored, file))
      return false;
  }
  return true;
}

// Asks until the answer can be carried out: a blank new name or overwriting a read-only preset
// shows the dialog again. False means the user gave up, which ends the whole import.
bool PresetWidget::resolveNameCollision(const QSharedPointer<Preset> &imported,
                                        const QSharedPointer<Preset> &stored, PresetFile &file) {
  for (;;) {
    DropNameCollisionDialog dialog(imported->name(), &file, this);
    const int result = PresetDialogs::exec(dialog);
    if (result == DropNameCollisionDialog::ChangeName) {
      const QString base = dialog.newName().trimmed();
      if (base.isEmpty())
        continue;
      QString name = base;
      // The number is added to the typed name, not to the previous try: if "Sunset" is stored,
      // "Sunset 1" is tried, then "Sunset 2".
      for (int n = 1; m_manager->findPreset(name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
      setShownPresetName(imported, name);
      return true;
    }
    if (result == DropNameCollisionDialog::Overwrite) {
      if (stored->isReadOnly())
        continue;
      // The stored preset takes over the content and stays where it is. The imported one then has
      // to leave the file, or it would be appended as a second preset of the same name.
      overwritePresetContent(stored, imported);
      file.removePreset(imported->name());
      emit stored->changed();
      return true;
    }
    return false;
  }
}
