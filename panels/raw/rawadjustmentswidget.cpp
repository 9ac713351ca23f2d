#include "panels/raw/rawadjustmentswidget.h"

#include "platform/params/vtlrawparams.h"

RAWAdjustmentsWidget::RAWAdjustmentsWidget(QWidget *parent)
    : GenericToolWidget(tr("RAW ADJUSTMENTS"), parent) {}

void RAWAdjustmentsWidget::readRawParams(const QSharedPointer<VTLRAWParams> &params) {
  if (!params)
    return;
  m_develop = params->customSettings;
  m_lensCorrection = params->lensCorrection;
  applyAutoCollapse();
}

void RAWAdjustmentsWidget::writeRawParams(const QSharedPointer<VTLRAWParams> &params) const {
  if (!params)
    return;
  params->customSettings = m_develop;
  params->lensCorrection = m_lensCorrection;
}
