/*
 * Stores the strength and announces each call, even without a change.
 */
#include "looks/views/lookswidget.h"

LooksWidget::LooksWidget(QWidget *parent) : GenericToolWidget(tr("LOOKS"), parent) {}

void LooksWidget::setStrength(int value, bool moving) {
  m_strength = value;
  emit changed(moving);
}
