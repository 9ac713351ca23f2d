#pragma once

#include <QList>
#include <QVector>
#include <QWidget>

#include "widgets/helppage.h"
#include "widgets/slidercommits.h"

class LookGroup;
class QAbstractButton;
class QAction;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The base of every tool panel: the group switch, control groups whose greyed-out controls switch
// their feature on when clicked, the expand action bound to the header's arrow and a per-user key, the
// automatic collapse, accessible names, look combos and the help page.
class GenericToolWidget : public QWidget {
  Q_OBJECT

public:
  explicit GenericToolWidget(QWidget *parent = nullptr);
  // A panel without a form of its own yet: a plain folding header over an empty body.
  GenericToolWidget(const QString &title, QWidget *parent);

  bool autoCollapse() const { return m_autoCollapse; }
  bool autoEnable() const { return m_autoEnable; }
  void setAutoEnable(bool on) { m_autoEnable = on; }
  QAbstractButton *groupSwitch() const { return m_groupSwitch; }
  // Whether the window's automatic collapse reaches the panel.
  bool followsAutoCollapse() const { return m_followsAutoCollapse; }

  // Each panel expands or collapses itself here from its group switch while automatic collapse is on.
  virtual void applyAutoCollapse() {}

public slots:
  void setAutoCollapse(bool on);

protected:
  void setGroupSwitch(QAbstractButton *groupSwitch) { m_groupSwitch = groupSwitch; }
  void setFollowsAutoCollapse(bool follows) { m_followsAutoCollapse = follows; }
  // The first widget is the feature's switch; a release on any of them while greyed out switches it on.
  void addControlGroup(const QVector<QWidget *> &widgets);
  void bindExpandAction(const QString &key, QAction *action, QToolButton *showButton);
  // One wheel filter on every object below the panel, so that only a focused control takes the wheel.
  void installWheelFilters();
  // Fills the combo with the panel's signals blocked; true when the combo lists at least one look.
  bool fillLookComboBox(const QList<LookGroup *> &groups, QComboBox *combo, bool withNoneItem);

  void showEvent(QShowEvent *event) override;
  QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
  // The panel's slider and spin-box steps; a `ControlsUpdate` on it marks where the panel sets them.
  SliderCommits &sliderCommits() { return m_sliderCommits; }

  bool m_autoCollapse = false;
  bool m_autoEnable = true;

private:
  bool controlGroupReleased(QWidget *first);

  QAbstractButton *m_groupSwitch = nullptr;
  bool m_followsAutoCollapse = false;
  QPushButton *m_header = nullptr;
  QWidget *m_body = nullptr;
  QVBoxLayout *m_bodyLayout = nullptr;
  SliderCommits m_sliderCommits{this};
};
