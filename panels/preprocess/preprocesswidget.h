#pragma once

#include <QList>

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class LookGroup;
class QAction;

namespace Ui {
class PreprocessWidget;
}

// What the engine applies before its automatic correction, in parameter block 0: an exposure-value
// pre-correction, neutral density and an input look from the user's own look folder.
class PreprocessWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit PreprocessWidget(QWidget *parent = nullptr);
  ~PreprocessWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyDetection(const QVTLParams *params, const VTLDetector *detector) override;

  // Rebuilds the input look choice: one unselectable row per group with its looks under it.
  void setLutGroups(const QList<LookGroup *> &groups);
  QList<LookGroup *> lutGroups() const { return m_lutGroups; }

  QAction *expandAction() const { return m_expandAction; }

  // The stored exposure value is one stop away from zero with the opposite sign, in twentieths.
  static int storedEV(double ev);
  static double shownEV(int stored);

signals:
  void changed(bool moving);

private slots:
  void helpButtonClicked();
  void preprocessRadioButtonToggled(bool b);

private:
  Ui::PreprocessWidget *m_ui;
  QAction *m_expandAction = nullptr;
  QList<LookGroup *> m_lutGroups;
  FieldBindings m_bindings;
};
