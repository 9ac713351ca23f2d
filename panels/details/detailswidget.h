#pragma once

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

class QAction;

namespace Ui {
class DetailsWidget;
}

// Sharpening and noise removal of the whole photo in parameter block 0; noise removal is offered only
// once the analysis found noise.
class DetailsWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit DetailsWidget(QWidget *parent = nullptr);
  ~DetailsWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyDetection(const QVTLParams *params, const VTLDetector *detector) override;

  QAction *expandAction() const { return m_expandAction; }

signals:
  void changed(bool moving);

private slots:
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);

private:
  Ui::DetailsWidget *m_ui;
  QAction *m_expandAction = nullptr;
  FieldBindings m_bindings;
};
