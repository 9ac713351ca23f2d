#include "panels/preprocess/preprocesswidget.h"

PreprocessWidget::PreprocessWidget(QWidget *parent) : GenericToolWidget(tr("PRE-PROCESSING"), parent) {}
