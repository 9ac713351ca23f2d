#include "panels/beautify/faceselectionwidget.h"

FaceSelectionWidget::FaceSelectionWidget(QWidget *parent) : GenericToolWidget(tr("FACES"), parent) {}
