/*
 * Handles the window's side of presets: loading them, picking the one to start with, saving the
 * current photo's settings as a preset, and removing presets and groups after a question.
 * connectPresets has to run before chooseStartPreset, whose lookups search the loaded presets. The
 * window remembers a latest preset as a pointer plus its group and preset names. The manager's
 * removal signals clear that memory, its presetGroupsChanged signal renews it by name, and
 * createPreset takes its suggestions from it.
 */
#include "app/mainwindow/mainwindow.h"

#include <memory>

#include <QAbstractButton>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QXmlStreamReader>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "browsers/presets/newpresetdialog.h"
#include "document/openfilemanager.h"
#include "environment/environment.h"
#include "presets/preset.h"
#include "presets/presetfilesystemsynchronizer.h"
#include "presets/presetgroup.h"
#include "presets/preseticon.h"
#include "presets/presetmanager.h"

namespace {

const char *const kNewPresetName = "New preset";

// The base name, or the base followed by (2), (3) ... when the group holds it already.
QString uniqueName(const QString &base, const PresetGroup *group) {
  QString result = base;
  // The name is tested before each suffix is added, so a free base comes back unchanged. With "New
  // preset" and "New preset(2)" taken, the loop ends at k = 4 with "New preset(3)". The group must
  // not be null.
  for (int k = 2; group->findPreset(result, QString()); ++k)
    result = base + QStringLiteral("(%1)").arg(k);
  return result;
}

const QStringList &builtinPresetFiles() {
  static const QStringList files = {QStringLiteral(":/presets/tessara.preset"),
                                    QStringLiteral(":/presets/quarvel_exposure.preset"),
                                    QStringLiteral(":/presets/quarvel_color.preset"),
                                    QStringLiteral(":/presets/quarvel_detail.preset"),
                                    QStringLiteral(":/presets/quarvel_eyes.preset"),
                                    QStringLiteral(":/presets/quarvel_skin.preset"),
                                    QStringLiteral(":/presets/quarvel_lifestyle.preset"),
                                    QStringLiteral(":/presets/outdoors.preset")};
  return files;
}

} // namespace

// The names are stored beside the pointer because relinkLatestPersistentPreset needs them once the
// object has left its group. A null preset clears all three fields, and a preset without a group
// leaves the group name empty, which rules out a later relink.
void MainWindow::setLatestPersistentPreset(const QSharedPointer<Preset> &preset) {
  m_latestPersistentPreset = preset;
  m_latestPresetGroupName =
      preset && preset->group() != nullptr ? preset->group()->name(QString()) : QString();
  m_latestPresetName = preset ? preset->name(QString()) : QString();
}

void MainWindow::relinkLatestPersistentPreset() {
  if (!m_latestPersistentPreset)
    return;
  // While some group still holds this very object there is nothing to relink. The test compares
  // pointers, so a reloaded preset with equal contents does not count as the same one.
  for (PresetGroup *group : m_presetManager->groups())
    if (group->presets().contains(m_latestPersistentPreset))
      return;
  // The folder was read again: the preset object is gone, one of the same group and name may stand.
  const QSharedPointer<Preset> again =
      m_latestPresetGroupName.isEmpty()
          ? QSharedPointer<Preset>()
          : m_presetManager->findPreset(m_latestPresetGroupName, m_latestPresetName);
  // When the lookup finds nothing this stores null and empties the names, so later calls return at
  // the first test until a new latest preset is set.
  setLatestPersistentPreset(again);
}

// Saves the current photo's parameters under the name and group chosen in the dialog. A name
// already present in that group updates the existing preset in place; otherwise a new preset is
// appended and given to the photo. Nothing happens without a current image that has a preset.
void MainWindow::createPreset(PresetGroup *group, QString defaultName) {
  if (!m_currentImage || !m_currentImage->preset())
    return;
  // The unique_ptr deletes the dialog on each return path. Having the window as parent does no
  // harm, since a deleted child removes itself from its parent.
  std::unique_ptr<NewPresetDialog> dialog(new NewPresetDialog(m_presetManager, true, this));
  dialog->setCurrentGroup(group);
  dialog->setWindowIcon(QIcon(QStringLiteral(":/images/vtl-icon.png")));
  QString name = defaultName;
  // Only a null name asks for a suggestion; an empty but non-null string goes into the dialog as
  // it is.
  if (defaultName.isNull()) {
    const QSharedPointer<Preset> latest = m_latestPersistentPreset;
    // A read-only preset lends only its name, so "Warm" is offered as "Warm - edited" in the group
    // that was passed in.
    if (latest && latest->isReadOnly()) {
      name = latest->name() + QStringLiteral(" - edited");
    } else if (latest) {
      // An editable preset is offered with its own name, icon, description and group, the group
      // replacing the one passed in. Accepting the dialog unchanged therefore leads to the update
      // branch below, not to a second preset.
      name = latest->name();
      const PresetIcon icon = latest->iconOfFormat(QStringLiteral("builtIn"));
      if (!icon.data.isEmpty())
        dialog->setSelectedIcon(QString::fromUtf8(icon.data));
      dialog->setDescription(latest->description());
      if (latest->group() != nullptr)
        dialog->setCurrentGroup(latest->group());
    } else {
      name = QLatin1String(kNewPresetName);
      if (group != nullptr)
        name = uniqueName(name, group);
    }
  }
  dialog->setName(name);
  connect(dialog.get(), &NewPresetDialog::requestExportToAPI, this, &MainWindow::onExportToAPI);
  if (dialogs().dialog(dialog.get()) != QDialog::Accepted)
    return;

  PresetGroup *target = m_presetManager->groupByName(dialog->groupName());
  if (target == nullptr) {
    auto *created = new PresetGroup(dialog->groupName());
    // A refused group still belongs to this method and has to be deleted here; after a successful
    // append it is left with the manager.
    if (!m_presetManager->appendGroup(created)) {
      delete created;
      showLargeMessage(this, tr("The group \"%1\" could not be created: its file name is already used by "
                                "another group.")
                                 .arg(dialog->groupName()));
      return;
    }
    target = created;
  }
  const QString chosenName = dialog->name();
  const QByteArray icon = dialog->selectedIcon().toUtf8();
  const QSharedPointer<Preset> existing = target->findPreset(chosenName, QString());
  if (existing) {
    // The map is copied, changed and set back so that entries under keys other than "user" survive
    // the update. The descriptions are treated the same way.
    QMap<QString, QString> names = existing->names();
    names.insert(QStringLiteral("user"), chosenName);
    existing->setNames(names);
    QMap<QString, QString> descriptions = existing->descriptions();
    descriptions.insert(QStringLiteral("user"), dialog->description());
    existing->setDescriptions(descriptions);
    existing->copyParamsFrom(*m_currentImage->preset());
    // An empty icon choice keeps the icons the preset has. A new choice replaces the whole icon
    // list with one "builtIn" entry, and the cache is cleared so that the old picture is not kept.
    if (!icon.isEmpty()) {
      existing->clearIconCache();
      existing->setIcons({PresetIcon{QStringLiteral("builtIn"), icon}});
    }
    // The signal is emitted here by hand, after names, descriptions, parameters and icons are all
    // in place, so listeners see the finished preset.
    emit existing->changed();
    return;
  }
  QSharedPointer<Preset> preset(new Preset());
  preset->copyParamsFrom(*m_currentImage->preset());
  preset->setUid(m_presetManager->nextFreeUid());
  preset->setNames({{QStringLiteral("user"), chosenName}});
  preset->setDescriptions({{QStringLiteral("user"), dialog->description()}});
  preset->setReadOnly(false);
  if (!icon.isEmpty())
    preset->setIcons({PresetIcon{QStringLiteral("builtIn"), icon}});
  // The preset joins its group before the photo takes it, so whatever reacts to the photo's change
  // can already find it there.
  target->appendPreset(preset);
  if (m_currentImage)
    m_currentImage->setPreset(preset, QStringLiteral("createPreset"), NEW_STEP);
}

// The pointer is taken by value, which keeps the preset alive through the question and the removal
// even if the group held the last other reference. A preset without a group is left alone.
void MainWindow::deletePreset(QSharedPointer<Preset> preset) {
  if (!preset)
    return;
  const int answer = askYesNo(tr("Are you sure you want to delete the preset:\n'%1'?").arg(preset->name()),
                              tr("This operation cannot be undone."));
  if (answer == QMessageBox::Yes && preset->group() != nullptr)
    preset->group()->removePreset(preset);
}

void MainWindow::deleteGroup(PresetGroup *group) {
  if (group == nullptr)
    return;
  const QString text =
      QStringLiteral("Are you sure you want to delete the group:\n'%1'?").arg(group->name(QString()));
  // The count selects the wording: an empty group gets the plain warning, while for 3 presets tr
  // replaces %n with 3 and picks the matching plural form.
  const int count = group->count();
  const QString informative =
      count == 0
          ? QStringLiteral("This operation cannot be undone.")
          : tr("There are %n preset(s) in this group that will also be deleted.  This operation cannot be "
               "undone.",
               nullptr, count);
  if (askYesNo(text, informative) == QMessageBox::Yes)
    m_presetManager->removeGroup(group);
}

void MainWindow::connectPresets() {
  // The file list and the manager are set before reloadNow, which works with both. The window's
  // own handlers are connected after this first load, so they do not run for it.
  m_presetSynchronizer->setBuiltinPresetFiles(builtinPresetFiles());
  m_presetSynchronizer->setPresetManager(m_presetManager);
  m_presetSynchronizer->reloadNow();
  m_ui->presetWidget->setPresetManager(m_presetManager);
  m_ui->presetCarousel->setPresetManager(m_presetManager);

  // This handler runs before the removal, while the group can still be asked whether it holds the
  // latest preset.
  connect(m_presetManager, &PresetManager::presetGroupAboutToBeRemoved, this, [this](PresetGroup *group) {
    if (m_latestPersistentPreset && group != nullptr && group->presets().contains(m_latestPersistentPreset))
      setLatestPersistentPreset({});
  });
  connect(m_presetManager, &PresetManager::presetRemoved, this, [this](const QSharedPointer<Preset> &preset) {
    if (m_latestPersistentPreset == preset)
      setLatestPersistentPreset({});
  });
  connect(m_presetManager, &PresetManager::presetGroupsChanged, this,
          &MainWindow::relinkLatestPersistentPreset);
  connect(m_presetSynchronizer, &PresetFileSystemSynchronizer::writeFailed, this,
          &MainWindow::onPresetWriteFailed);
}

// Without a preset request in the startup options the current preset is left as it is. A requested
// name is looked up and falls back to the first preset; an empty name means the preset saved from
// the last use.
void MainWindow::chooseStartPreset() {
  if (!m_startupOptions->presetFromOptions)
    return;
  QSharedPointer<Preset> preset;
  if (!m_startupOptions->startPresetName.isEmpty()) {
    preset = m_presetManager->findPreset(m_startupOptions->startPresetName);
    if (!preset) {
      qDebug() << "Chosen preset not found:" << m_startupOptions->startPresetName;
      preset = m_presetManager->firstPreset();
    }
  } else {
    QFile file(Environment::lastUsedPresetPath());
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QXmlStreamReader reader(&file);
      if (reader.readNextStartElement() && reader.name() == QLatin1String("profile")) {
        QSharedPointer<Preset> read = Preset::fromXml(reader, false, true);
        // A result is taken only if the reader met no error. A loaded preset with the same
        // parameters is preferred over the one just read, so that the window works with a member
        // of a group where it can.
        if (!reader.hasError() && read) {
          const QSharedPointer<Preset> known = m_presetManager->findPresetByParams(*read->params());
          preset = known ? known : read;
        }
      }
    }
    // This fallback covers a missing or unopenable file, a root element other than "profile" and a
    // failed parse alike.
    if (!preset)
      preset = m_presetManager->firstPreset();
  }
  // Every photo takes this preset: without one the window has nothing to correct with.
  if (!preset) {
    qDebug() << "No preset could be loaded; the window does not start";
    // The failure is reported to the rest of the window through m_canStart; the method itself does
    // not quit the application.
    m_canStart = false;
    QMessageBox box;
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setText(tr("No preset could be loaded, the application will close"));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
  }
  m_openFileManager->setCurrentPreset(preset);
}
