#pragma once

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "widgets/vtlparamsfill.h"

namespace Ui {
class FinishingToolsWidget;
}

// The ten finishing adjustments of layer 3, each behind its own switch, blended over the corrected
// photo through the layer's mask.
class FinishingToolsWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit FinishingToolsWidget(QWidget *parent = nullptr);
  ~FinishingToolsWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  Scope paramsScope() const override { return Scope::AllLayers; }
  void applyDetection(const QVTLParams *, const VTLDetector *) override {}
  void applyAutoCollapse() override;

  static constexpr int layer = 3;

signals:
  void changed(bool moving);
  void skip();

private slots:
  void on_finishingToolsRadioButton_toggled(bool checked);
  void on_helpButton_clicked();

private:
  Ui::FinishingToolsWidget *m_ui;
  FieldBindings m_bindings;
};
