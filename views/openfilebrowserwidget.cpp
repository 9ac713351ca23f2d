#include "views/openfilebrowserwidget.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

OpenFileBrowserWidget::OpenFileBrowserWidget(QWidget *parent) : QWidget(parent) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 0, 0);
  layout->setSpacing(4);
  m_previous = new QToolButton(this);
  m_previous->setObjectName(QStringLiteral("previousPageButton"));
  m_previous->setArrowType(Qt::LeftArrow);
  m_next = new QToolButton(this);
  m_next->setObjectName(QStringLiteral("nextPageButton"));
  m_next->setArrowType(Qt::RightArrow);
  m_combo = new QComboBox(this);
  m_combo->setObjectName(QStringLiteral("filenameComboBox"));
  m_combo->setMinimumWidth(220);
  m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  layout->addWidget(m_previous);
  layout->addWidget(m_combo);
  layout->addWidget(m_next);
  connect(m_previous, &QToolButton::clicked, this, &OpenFileBrowserWidget::requestPreviousPage);
  connect(m_next, &QToolButton::clicked, this, &OpenFileBrowserWidget::requestNextPage);
  connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    emit filenameComboBoxChanged(index);
    emit requestSetCurrentFileIndex(index);
  });
}

void OpenFileBrowserWidget::setCurrentFileIndex(int index) {
  const QSignalBlocker blocker(m_combo);
  m_combo->setCurrentIndex(index);
  emit filenameComboBoxChanged(index);
}

void OpenFileBrowserWidget::setOpenFiles(QStringList openFiles, bool) {
  const QSignalBlocker blocker(m_combo);
  const int current = m_combo->currentIndex();
  m_combo->clear();
  for (const QString &path : openFiles)
    m_combo->addItem(QFileInfo(path).fileName(), path);
  m_combo->setCurrentIndex(std::min(current, m_combo->count() - 1));
}
