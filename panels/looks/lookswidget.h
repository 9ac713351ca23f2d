/*
 * Lets an owner exchange the panel's state through fillParams and loadParams and hear of edits
 * through changed, whose flag tells whether a control is still being moved. Before the shared
 * looks can be offered, setLooksModel has to be called.
 */
#pragma once

#include <string>

#include <QList>
#include <QModelIndex>

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class Look;
class LookGroup;
class LooksModel;
class QAction;

namespace Ui {
class LooksWidget;
}

// The LOOKS tool panel: the looks switch, the chosen look by group and name, and its strength, on the
// looks model it shares with the looks browser.
class LooksWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit LooksWidget(QWidget *parent = nullptr);
  ~LooksWidget() override;

  // The widget does not take ownership; the model has to outlive its use here.
  void setLooksModel(LooksModel *model);
  LooksModel *looksModel() const { return m_model; }
  int strength() const;
  QAction *expandAction() const { return m_expandAction; }

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;

signals:
  void changed(bool moving);
  void currentLookChanged(Look *look);
  void appEventGenerated(std::string category, std::string name);

public slots:
  void setStrength(int value, bool moving);
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);
  void groupSelectionChanged(int index);
  void rowsInserted(const QModelIndex &parent, int row);
  void removeGroup(const QModelIndex &parent, int row);

private:
  void fillGroupComboBox(const QList<LookGroup *> &groups);
  void addGroupItem(LookGroup *group, int row);
  void fillLookComboBox(LookGroup *group);
  void groupInserted(const QModelIndex &index);
  QModelIndex comboLookIndex() const;
  void lookCheckBoxToggled(bool checked);
  void lookChosen();
  void groupSwitchToggled(bool on);
  void modelCurrentLookChanged();

  Ui::LooksWidget *m_ui;
  // Same order as the group combo's entries; the groups are not owned.
  QList<LookGroup *> m_groups;
  LooksModel *m_model;
  QAction *m_expandAction = nullptr;
  // True while the controls are being set from the model, which stops their handlers from choosing
  // a look in turn.
  bool m_following = false;
  FieldBindings m_bindings;
};
