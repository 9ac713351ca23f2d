#include "panels/details/detailswidget.h"

DetailsWidget::DetailsWidget(QWidget *parent) : GenericToolWidget(tr("DETAILS"), parent) {}
