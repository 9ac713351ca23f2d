/*
 * Collects the name, group, icon and description for a preset and keeps the OK button in step with
 * canSave(). The constructor ties edits of the name and the group to readyToAccept(), and a group
 * added to the manager refills the combo box through fillGroups(). Nothing is stored here: what
 * was entered is read through the getters. m_offeredGroups mirrors the rows of the combo box,
 * which is how setCurrentGroup() finds a row.
 */
#include "browsers/presets/newpresetdialog.h"

#include <QKeyEvent>

#include "browsers/presets/presetnames.h"
#include "browsers/presets/presetviewresources.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "ui_newpresetdialog.h"

NewPresetDialog::NewPresetDialog(PresetManager *manager, bool showExportButton, QWidget *parent,
                                 Qt::WindowFlags flags)
    : QDialog(parent, flags), m_ui(new Ui::NewPresetDialog), m_manager(manager) {
  initPresetViewResources();
  m_ui->setupUi(this);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // The size comes from the form, so it can be fixed only after setupUi().
  setFixedSize(size());
  m_ui->exportToAPIButton->setVisible(showExportButton);
  connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ui->nameLineEdit, &QLineEdit::textChanged, this, &NewPresetDialog::readyToAccept);
  connect(m_ui->newGroupComboBox, &QComboBox::currentTextChanged, this, &NewPresetDialog::readyToAccept);
  connect(m_ui->exportToAPIButton, &QPushButton::clicked, this, [this]() { emit requestExportToAPI(this); });
  // The manager may be null: the dialog then shows the fallback group name, but canSave() fails
  // and OK stays disabled.
  if (m_manager)
    connect(m_manager, &PresetManager::presetGroupAdded, this, &NewPresetDialog::presetGroupAdded);
  fillGroups();
  readyToAccept();
}

NewPresetDialog::~NewPresetDialog() = default;

// Only writable groups are offered, and each gets a row and an entry in m_offeredGroups, so both
// share their indexes. The selection returns to the first row, so setCurrentGroup() has to be
// called after a refill.
void NewPresetDialog::fillGroups() {
  m_ui->newGroupComboBox->blockSignals(true);
  m_ui->newGroupComboBox->clear();
  m_ui->newGroupComboBox->blockSignals(false);
  m_offeredGroups.clear();
  m_ui->okButton->setEnabled(false);
  if (m_manager) {
    for (PresetGroup *group : m_manager->groups()) {
      if (group->isReadOnly())
        continue;
      m_ui->newGroupComboBox->addItem(group->name(QString()));
      m_offeredGroups << group;
    }
  }
  // This row has no group object behind it: m_offeredGroups stays empty and setCurrentGroup()
  // finds nothing to select.
  if (m_offeredGroups.isEmpty())
    m_ui->newGroupComboBox->addItem(tr("My Presets"));
  m_ui->newGroupComboBox->setCurrentIndex(0);
  readyToAccept();
}

void NewPresetDialog::presetGroupAdded(PresetGroup *) {
  fillGroups();
}

bool NewPresetDialog::canSave() const {
  const QString group = groupName();
  const QString presetName = name();
  // A name of spaces would give a preset without a visible name.
  if (group.isEmpty() || presetName.trimmed().isEmpty() || !m_manager)
    return false;
  if (isReservedGroupName(group))
    return false;
  const PresetGroup *namedGroup = m_manager->groupByName(group);
  // A new group whose file another group already uses could not be stored.
  if (!namedGroup && m_manager->groupByFileName(group))
    return false;
  // The name is looked up without a group first. With "Warm" stored in group A, saving "Warm" into
  // A passes because the lookup inside A finds it too, while saving it into B fails.
  const QSharedPointer<Preset> existing = m_manager->findPreset(presetName);
  if (namedGroup && (namedGroup->isReadOnly() || (existing && existing->isReadOnly())))
    return false;
  // A name in use may only be used again inside its own group, where saving updates that preset.
  if (existing && !m_manager->findPreset(group, presetName))
    return false;
  return true;
}

void NewPresetDialog::readyToAccept() {
  m_ui->okButton->setEnabled(canSave());
}

void NewPresetDialog::setName(const QString &name) {
  m_ui->nameLineEdit->setText(name);
}

void NewPresetDialog::setDescription(const QString &description) {
  m_ui->descriptionPlainTextEdit->setPlainText(description);
}

void NewPresetDialog::setSelectedIcon(const QString &path) {
  m_ui->iconChooser->setSelectedIcon(path);
}

void NewPresetDialog::setCurrentGroup(PresetGroup *group) {
  const int at = m_offeredGroups.indexOf(group);
  if (at >= 0)
    m_ui->newGroupComboBox->setCurrentIndex(at);
}

QString NewPresetDialog::name() const {
  return m_ui->nameLineEdit->text();
}

QString NewPresetDialog::groupName() const {
  return m_ui->newGroupComboBox->currentText().simplified();
}

QString NewPresetDialog::description() const {
  return m_ui->descriptionPlainTextEdit->toPlainText().simplified();
}

QString NewPresetDialog::selectedIcon() const {
  return m_ui->iconChooser->selectedIcon();
}

// The press is swallowed because QDialog would click its default button on it; accepting waits for
// the release.
void NewPresetDialog::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void NewPresetDialog::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return) {
    event->accept();
    // A Return typed in the description is a line break, but its release still reaches the dialog,
    // hence the focus check. The state of OK carries the result of canSave().
    if (m_ui->okButton->isEnabled() && !m_ui->descriptionPlainTextEdit->hasFocus())
      accept();
    return;
  }
  QDialog::keyReleaseEvent(event);
}

void NewPresetDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  m_ui->nameLineEdit->setFocus();
  // With the name selected, typing replaces a proposed one at once.
  m_ui->nameLineEdit->selectAll();
}
