#pragma once

#include <memory>

#include <QDialog>
#include <QSharedPointer>
#include <QString>

class Preset;
class PresetFile;
class PresetGroup;
namespace Ui {
class DropNameCollisionDialog;
}

// Asks what to do with a preset whose name the target (a group on a drop, the store on an import) already
// has: cancel, overwrite the existing preset, or change the name to a free one that it proposes.
class DropNameCollisionDialog : public QDialog {
  Q_OBJECT

public:
  enum Result { Cancel = 0, Overwrite = 1, ChangeName = 2 };

  DropNameCollisionDialog(const QSharedPointer<Preset> &preset, PresetGroup *group,
                          QWidget *parent = nullptr);
  DropNameCollisionDialog(const QString &name, PresetFile *presetFile, QWidget *parent = nullptr);
  ~DropNameCollisionDialog() override;

  QString newName() const;

private slots:
  void validateSaveAs();

private:
  void setUp();
  bool isTaken(const QString &name) const;
  QString suggestedName() const;

  std::unique_ptr<Ui::DropNameCollisionDialog> m_ui;
  QSharedPointer<Preset> m_preset;
  PresetGroup *m_group = nullptr;
  PresetFile *m_presetFile = nullptr;
  QString m_name;
};
