#include "widgets/thumbnailgroup.h"

#include <QGridLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "widgets/thumbnailwidget.h"

ThumbnailGroup::ThumbnailGroup(const QString &title, QWidget *parent)
    : QWidget(parent), m_header(new QToolButton(this)), m_content(new QWidget(this)),
      m_grid(new QGridLayout(m_content)) {
  setObjectName(QStringLiteral("thumbnailGroup"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header->setObjectName(QStringLiteral("thumbnailGroupHeader"));
  m_header->setCheckable(true);
  m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_header->setArrowType(Qt::RightArrow);
  m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_header->setIconSize(QSize(10, 10));
  setTitle(title);
  layout->addWidget(m_header);
  m_grid->setContentsMargins(8, 3, 8, 8);
  m_grid->setSpacing(6);
  m_grid->setColumnStretch(0, 1);
  m_grid->setColumnStretch(1, 1);
  layout->addWidget(m_content);
  m_content->setVisible(false);
  connect(m_header, &QToolButton::toggled, this, &ThumbnailGroup::setExpanded);
}

void ThumbnailGroup::addThumbnail(ThumbnailWidget *tile) {
  placeThumbnail(tile, m_tiles.size());
}

void ThumbnailGroup::placeThumbnail(ThumbnailWidget *tile, int position) {
  m_tiles.removeOne(tile);
  m_tiles.insert(qBound(0, position, int(m_tiles.size())), tile);
  tile->setParent(m_content);
  relayout();
}

void ThumbnailGroup::removeThumbnail(ThumbnailWidget *tile) {
  if (m_tiles.removeOne(tile)) {
    m_grid->removeWidget(tile);
    relayout();
  }
}

void ThumbnailGroup::relayout() {
  for (ThumbnailWidget *tile : qAsConst(m_tiles))
    m_grid->removeWidget(tile);
  for (int i = 0; i < m_tiles.size(); ++i) {
    // Tiles are of one width: each stands in the middle of its column.
    m_grid->addWidget(m_tiles.at(i), i / 2, i % 2, Qt::AlignTop | Qt::AlignHCenter);
    m_tiles.at(i)->show();
  }
  // Room the group is given beyond its tiles goes below the last row, so that rows of low tiles (names
  // without pictures) stay together instead of spreading over the room.
  const int rows = (int(m_tiles.size()) + 1) / 2;
  for (int row = 0; row < m_grid->rowCount(); ++row)
    m_grid->setRowStretch(row, row == rows ? 1 : 0);
  m_grid->setRowStretch(rows, 1);
}

bool ThumbnailGroup::isExpanded() const {
  return m_header->isChecked();
}

void ThumbnailGroup::setExpanded(bool expanded) {
  const bool changed = m_content->isHidden() == expanded;
  m_header->setChecked(expanded);
  m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  m_content->setVisible(expanded);
  if (changed)
    emit expandedChanged(expanded);
}

// A button takes an ampersand for the mark of a shortcut key; a group's name shows it as written.
void ThumbnailGroup::setTitle(const QString &title) {
  m_header->setText(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
}

QString ThumbnailGroup::title() const {
  return m_header->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

void ThumbnailGroup::setSelected(bool selected) {
  m_header->setProperty("selectedGroup", QVariant(selected));
  m_header->style()->unpolish(m_header);
  m_header->style()->polish(m_header);
}
