#include "panels/beautify/eyeswidget.h"

EyesWidget::EyesWidget(QWidget *parent) : GenericToolWidget(tr("EYES"), parent) {}
