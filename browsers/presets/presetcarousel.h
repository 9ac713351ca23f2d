#pragma once

#include <memory>

#include <QList>
#include <QSharedPointer>
#include <QWidget>

class Preset;
class PresetGroup;
class PresetManager;
class QToolButton;
class QResizeEvent;
namespace Ui {
class PresetCarousel;
}

// The strip of preset buttons: one group at a time as a row of 100 x 50 buttons, a combo box of the
// groups, scroll arrows and the keys 1 to 0 for the first ten presets. The "Favorites" group, once shown,
// stays until another group is picked in the combo box.
class PresetCarousel : public QWidget {
  Q_OBJECT

public:
  explicit PresetCarousel(QWidget *parent = nullptr);
  ~PresetCarousel() override;

  void setPresetManager(PresetManager *manager);

  PresetGroup *currentGroup() const { return m_currentGroup; }
  QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }
  QList<QToolButton *> buttons() const { return m_buttons; }

  static constexpr int buttonWidth = 100;
  static constexpr int buttonHeight = 50;
  // Qt draws a preset button's name inside its right border and its frame, and shortens again, word by
  // word, a name wider than that: names are shortened to this width.
  static constexpr int labelWidth = buttonWidth - 5;

signals:
  void requestActivatePreset(QSharedPointer<Preset> preset);

public slots:
  void setCurrentPresetGroup(PresetGroup *group, bool force = false);
  void setCurrentPreset(QSharedPointer<Preset> preset);
  void setPresetGroups(QList<PresetGroup *> groups);
  void appendGroup(PresetGroup *group);
  void insertGroup(PresetGroup *group, int position);
  void presetAdded(QSharedPointer<Preset> preset);
  void presetChanged(QSharedPointer<Preset> preset);
  void presetRemoved(QSharedPointer<Preset> preset);
  void presetGroupAboutToBeRemoved(PresetGroup *group);
  void buildCarousel();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void refillGroupCombo();
  void updateScrollArrows();
  void uncheckCurrentPresetButton();
  void activatePresetAt(int position);
  QToolButton *makeButton(const QSharedPointer<Preset> &preset);
  bool isFavorites(const PresetGroup *group) const;

  std::unique_ptr<Ui::PresetCarousel> m_ui;
  QList<PresetGroup *> m_groups;
  QList<QToolButton *> m_buttons;
  PresetGroup *m_currentGroup = nullptr;
  QSharedPointer<Preset> m_currentPreset;
  PresetManager *m_manager = nullptr;
};
