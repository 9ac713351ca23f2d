#pragma once

#include <QList>

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class LookGroup;
class QAction;
class QComboBox;

namespace Ui {
class ColorWidget;
}

// The colour group of the whole photo in parameter block 0: colour restore, vibrancy, fidelity, tint
// correction, and sky and foliage enhancement through built-in looks; shows whether a tint was detected.
class ColorWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit ColorWidget(QWidget *parent = nullptr);
  ~ColorWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyDetection(const QVTLParams *params, const VTLDetector *detector) override;

  void setSkyLookGroups(const QList<LookGroup *> &groups);
  void setFoliageLookGroups(const QList<LookGroup *> &green, const QList<LookGroup *> &brown);
  QList<LookGroup *> skyLookGroups() const { return m_skyGroups; }
  QList<LookGroup *> greenFoliageLookGroups() const { return m_greenGroups; }
  QList<LookGroup *> brownFoliageLookGroups() const { return m_brownGroups; }

  QAction *expandAction() const { return m_expandAction; }

signals:
  void changed(bool moving);

private slots:
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);

private:
  void bindFields();

  Ui::ColorWidget *m_ui;
  QAction *m_expandAction = nullptr;
  QList<LookGroup *> m_skyGroups;
  QList<LookGroup *> m_greenGroups;
  QList<LookGroup *> m_brownGroups;
  FieldBindings m_bindings;
};
