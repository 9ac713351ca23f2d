#include "panels/beautify/skinwidget.h"

SkinWidget::SkinWidget(QWidget *parent) : GenericToolWidget(tr("SKIN"), parent) {}
