#include "panels/finishing/jobpostprocessingwidget.h"

JobPostprocessingWidget::JobPostprocessingWidget(QWidget *parent)
    : GenericToolWidget(tr("JOB POST-PROCESSING"), parent) {}
