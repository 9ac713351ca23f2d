#pragma once

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

// The base of the face, skin, eyes and make-up panels: a group of features on parameter block 0 bound
// through one table, a header with its expand key, help page and lit help icon, and the automatic collapse.
class BeautyPanel : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyAutoCollapse() override;

  QAction *expandAction() const { return m_expandAction; }

signals:
  void changed(bool moving);

protected:
  explicit BeautyPanel(QWidget *parent);

  // After the form and the table: the group switch, the expand action on `key` with the window shortcut,
  // the help page, and the change notices of every row.
  void setupHeader(QAbstractButton *groupSwitch, QToolButton *showButton, QAbstractButton *helpButton,
                   const QString &expandKey, Qt::Key shortcut, const QString &helpPage);
  FieldBindings &bindings() { return m_bindings; }

  // What a panel fills and shows beyond its table, after the table's rows.
  virtual void fillRest(VTLParams &block) { Q_UNUSED(block) }
  virtual void loadRest(const VTLParams &block) { Q_UNUSED(block) }

private:
  FieldBindings m_bindings;
  QToolButton *m_showButton = nullptr;
  QAction *m_expandAction = nullptr;
};
