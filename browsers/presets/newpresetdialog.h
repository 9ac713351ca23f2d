#pragma once

#include <memory>

#include <QDialog>
#include <QList>
#include <QString>

class PresetGroup;
class PresetManager;
class QKeyEvent;
class QShowEvent;
namespace Ui {
class NewPresetDialog;
}

// Asks for the name, group, icon and description under which the current correction is saved as a
// preset; Save stays disabled while the input would clash with a stored preset or group.
class NewPresetDialog : public QDialog {
  Q_OBJECT

public:
  NewPresetDialog(PresetManager *manager, bool showExportButton, QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());
  ~NewPresetDialog() override;

  void setName(const QString &name);
  void setDescription(const QString &description);
  void setSelectedIcon(const QString &path);
  void setCurrentGroup(PresetGroup *group);

  // As typed.
  QString name() const;
  // Simplified.
  QString groupName() const;
  // Simplified: one line.
  QString description() const;
  QString selectedIcon() const;

signals:
  void requestExportToAPI(QWidget *parent);

public slots:
  void presetGroupAdded(PresetGroup *group);
  void readyToAccept();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void fillGroups();
  bool canSave() const;

  std::unique_ptr<Ui::NewPresetDialog> m_ui;
  PresetManager *m_manager = nullptr;
  QList<PresetGroup *> m_offeredGroups;
};
