/*
 * Asks what to do when a preset's name is already taken at its destination: cancel, overwrite, or
 * save under another name. The destination is a preset group or a preset file, depending on the
 * constructor used. Each button closes the dialog with its own result code, and after ChangeName
 * the name to use is read from newName().
 */
#include "browsers/presets/dropnamecollisiondialog.h"

#include "browsers/presets/presetviewresources.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"
#include "ui_dropnamecollisiondialog.h"

DropNameCollisionDialog::DropNameCollisionDialog(const QSharedPointer<Preset> &preset, PresetGroup *group,
                                                 QWidget *parent)
    : QDialog(parent), m_ui(new Ui::DropNameCollisionDialog), m_preset(preset), m_group(group) {
  setUp();
}

DropNameCollisionDialog::DropNameCollisionDialog(const QString &name, PresetFile *presetFile, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::DropNameCollisionDialog), m_presetFile(presetFile), m_name(name) {
  setUp();
}

DropNameCollisionDialog::~DropNameCollisionDialog() = default;

void DropNameCollisionDialog::setUp() {
  initPresetViewResources();
  m_ui->setupUi(this);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // Filled in before textChanged is connected, so the suggestion is not checked a second time;
  // suggestedName has already found it free.
  m_ui->newNameLineEdit->setText(suggestedName());
  connect(m_ui->cancelButton, &QPushButton::clicked, this, [this]() { done(Cancel); });
  connect(m_ui->overwriteButton, &QPushButton::clicked, this, [this]() { done(Overwrite); });
  connect(m_ui->saveAsButton, &QPushButton::clicked, this, [this]() { done(ChangeName); });
  connect(m_ui->newNameLineEdit, &QLineEdit::textChanged, this, &DropNameCollisionDialog::validateSaveAs);
}

QString DropNameCollisionDialog::newName() const {
  return m_ui->newNameLineEdit->text();
}

// With neither a group nor a file there is nothing to collide with, so a name counts as free.
bool DropNameCollisionDialog::isTaken(const QString &name) const {
  if (m_group)
    return !m_group->findPreset(name, QString()).isNull();
  if (m_presetFile)
    return !m_presetFile->findPreset(name).isNull();
  return false;
}

QString DropNameCollisionDialog::suggestedName() const {
  if (!m_group && !m_presetFile)
    return QString();
  const QString base = (m_preset ? m_preset->name() : m_name) + QStringLiteral(" %1");
  // Counts up to the first free name: for Warm, with Warm 1 and Warm 2 taken, it returns Warm 3.
  for (int n = 1;; ++n) {
    const QString candidate = base.arg(n);
    if (!isTaken(candidate))
      return candidate;
  }
}

void DropNameCollisionDialog::validateSaveAs() {
  const QString text = m_ui->newNameLineEdit->text();
  // A blank name would give a preset without a visible name.
  m_ui->saveAsButton->setEnabled(!text.trimmed().isEmpty() && !isTaken(text));
}
