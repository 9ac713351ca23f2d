#include "panels/beautify/facewidget.h"

FaceWidget::FaceWidget(QWidget *parent) : GenericToolWidget(tr("FACE"), parent) {}
