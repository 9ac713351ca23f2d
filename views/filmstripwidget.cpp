#include "views/filmstripwidget.h"

#include <QFileInfo>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "views/openfilemanager.h"

FilmStripWidget::FilmStripWidget(QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_toggle = new QToolButton(this);
  m_toggle->setObjectName(QStringLiteral("filmStripToggle"));
  m_toggle->setCheckable(true);
  m_toggle->setChecked(true);
  m_toggle->setArrowType(Qt::DownArrow);
  m_toggle->setFixedHeight(12);
  m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("filmStripList"));
  m_list->setFlow(QListView::LeftToRight);
  m_list->setWrapping(false);
  m_list->setFixedHeight(36);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(m_toggle);
  layout->addWidget(m_list);
  // The strip keeps its own height; the page view above it takes the rest.
  setMaximumHeight(m_toggle->height() + m_list->height());
  connect(m_toggle, &QToolButton::toggled, this, [this](bool shown) {
    m_list->setVisible(shown);
    m_toggle->setArrowType(shown ? Qt::DownArrow : Qt::UpArrow);
    setMaximumHeight(shown ? m_toggle->height() + m_list->height() : m_toggle->height());
  });
}

void FilmStripWidget::setOpenFileManager(OpenFileManager *manager) {
  m_manager = manager;
  connect(manager, &OpenFileManager::openImagesChanged, this, &FilmStripWidget::rebuild);
  connect(manager, &OpenFileManager::currentFileIndexChanged, this,
          [this](int index) { m_list->setCurrentRow(index); });
  connect(m_list, &QListWidget::currentRowChanged, manager, [this](int row) {
    if (row >= 0)
      m_manager->setCurrentFileIndex(row);
  });
}

bool FilmStripWidget::isStripVisible() const {
  return m_toggle->isChecked();
}

void FilmStripWidget::setStripVisible(bool visible) {
  m_toggle->setChecked(visible);
}

void FilmStripWidget::centerScrollList(int index) {
  if (QListWidgetItem *item = m_list->item(index))
    m_list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void FilmStripWidget::onThumbUpdated() {
  m_list->viewport()->update();
}

void FilmStripWidget::rebuild() {
  const QSignalBlocker blocker(m_list);
  m_list->clear();
  for (const SharedVtlImage &image : m_manager->openImages())
    m_list->addItem(QFileInfo(image->filePath()).fileName());
  m_list->setCurrentRow(m_manager->currentFileIndex());
}
