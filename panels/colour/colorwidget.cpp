#include "panels/colour/colorwidget.h"

ColorWidget::ColorWidget(QWidget *parent) : GenericToolWidget(tr("COLOR"), parent) {}
