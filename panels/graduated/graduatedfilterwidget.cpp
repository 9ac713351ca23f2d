#include "panels/graduated/graduatedfilterwidget.h"

GraduatedFilterWidget::GraduatedFilterWidget(QWidget *parent)
    : GenericToolWidget(tr("GRADUATED FILTER"), parent) {}

void GraduatedFilterWidget::activeImageAreaChanged(int, ImageArea *newArea, ImageArea *) {
  m_activeArea = newArea;
}
