#include "panels/finishing/finishingtoolswidget.h"

FinishingToolsWidget::FinishingToolsWidget(QWidget *parent)
    : GenericToolWidget(tr("FINISHING TOOLS"), parent) {}
