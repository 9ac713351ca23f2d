#include "panels/strength/quickcorrectwidget.h"

QuickCorrectWidget::QuickCorrectWidget(QWidget *parent) : GenericToolWidget(tr("QUICK CORRECT"), parent) {}

void QuickCorrectWidget::setQuickCorrectValue(int index, int value) {
  if (index == 0)
    m_strength = value;
}
