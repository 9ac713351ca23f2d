#include "panels/beautify/makeupwidget.h"

MakeupWidget::MakeupWidget(QWidget *parent) : GenericToolWidget(tr("MAKE-UP"), parent) {}
