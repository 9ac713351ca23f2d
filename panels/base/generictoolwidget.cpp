#include "panels/base/generictoolwidget.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

GenericToolWidget::GenericToolWidget(const QString &title, QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header = new QPushButton(title, this);
  m_header->setObjectName(QStringLiteral("groupHeader"));
  m_header->setCheckable(true);
  m_header->setChecked(true);
  m_header->setFlat(true);
  // The style sheet draws every panel header alike through these two properties.
  m_header->setProperty("isGroup", true);
  m_header->setProperty("groupButton", true);
  layout->addWidget(m_header);
  m_body = new QWidget(this);
  m_bodyLayout = new QVBoxLayout(m_body);
  m_bodyLayout->setContentsMargins(12, 0, 12, 8);
  layout->addWidget(m_body);
  m_body->setVisible(true);
  connect(m_header, &QPushButton::toggled, m_body, &QWidget::setVisible);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GenericToolWidget::setAutoCollapse(bool on) {
  m_autoCollapse = on;
}

void GenericToolWidget::showEvent(QShowEvent *event) {
  // Accessible names follow the object names, which are only known once the form has named the panel.
  setAccessibleName(objectName());
  for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->objectName().isEmpty())
      child->setAccessibleName(objectName() + QLatin1Char('/') + child->objectName());
  QWidget::showEvent(event);
}
