#include "panels/tone/tonewidget.h"

ToneWidget::ToneWidget(QWidget *parent) : GenericToolWidget(tr("TONE"), parent) {}
