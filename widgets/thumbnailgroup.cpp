#include "widgets/thumbnailgroup.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "widgets/thumbnailwidget.h"

ThumbnailGroup::ThumbnailGroup(const QString &title, QWidget *parent)
    : QWidget(parent), m_indicator(new QToolButton(this)), m_header(new QToolButton(this)),
      m_content(new QWidget(this)), m_grid(new QGridLayout(m_content)) {
  setObjectName(QStringLiteral("thumbnailGroup"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *strip = new QHBoxLayout;
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  m_indicator->setObjectName(QStringLiteral("thumbnailGroupIndicator"));
  m_indicator->setArrowType(Qt::RightArrow);
  m_indicator->setIconSize(QSize(10, 10));
  m_indicator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_indicator->setToolTip(tr("Show or hide this group"));
  m_header->setObjectName(QStringLiteral("thumbnailGroupHeader"));
  // A tool button centres a text of its own and sets it to the left only beside an icon: a blank one.
  QPixmap blank(1, 10);
  blank.fill(Qt::transparent);
  m_header->setIcon(QIcon(blank));
  m_header->setIconSize(blank.size());
  m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The keys of the view walk the groups; neither part of the header takes the focus from it.
  m_indicator->setFocusPolicy(Qt::NoFocus);
  m_header->setFocusPolicy(Qt::NoFocus);
  setTitle(title);
  strip->addWidget(m_indicator);
  strip->addWidget(m_header);
  layout->addLayout(strip);
  m_grid->setContentsMargins(8, 3, 8, 8);
  m_grid->setSpacing(6);
  m_grid->setColumnStretch(0, 1);
  m_grid->setColumnStretch(1, 1);
  layout->addWidget(m_content);
  m_content->setVisible(false);
  connect(m_indicator, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
  m_header->installEventFilter(this);
}

// The title is no push button: a left press chooses the section, a left double click folds it, and the
// other buttons are left to the widgets below.
bool ThumbnailGroup::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_header)
    return QWidget::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto *mouse = static_cast<QMouseEvent *>(event);
  if (mouse->button() != Qt::LeftButton) {
    event->ignore();
    return true;
  }
  event->accept();
  if (type == QEvent::MouseButtonPress)
    emit selected();
  else if (type == QEvent::MouseButtonDblClick)
    setExpanded(!isExpanded());
  return true;
}

void ThumbnailGroup::addThumbnail(ThumbnailWidget *tile) {
  placeThumbnail(tile, m_tiles.size());
}

void ThumbnailGroup::placeThumbnail(ThumbnailWidget *tile, int position) {
  // A view places every tile again after each change: a tile already in place, or one added at the
  // end, must not lay the whole grid out again, or a group of thousands of presets never opens.
  if (position >= 0 && position < m_tiles.size() && m_tiles.at(position) == tile)
    return;
  if (position >= m_tiles.size() && (tile->parentWidget() != m_content || !m_tiles.contains(tile))) {
    appendThumbnail(tile);
    return;
  }
  m_tiles.removeOne(tile);
  m_tiles.insert(qBound(0, position, int(m_tiles.size())), tile);
  tile->setParent(m_content);
  relayout();
}

void ThumbnailGroup::appendThumbnail(ThumbnailWidget *tile) {
  const int oldRows = (int(m_tiles.size()) + 1) / 2;
  const int i = int(m_tiles.size());
  m_tiles.append(tile);
  tile->setParent(m_content);
  m_grid->addWidget(tile, i / 2, i % 2, Qt::AlignTop | Qt::AlignHCenter);
  tile->show();
  const int rows = (int(m_tiles.size()) + 1) / 2;
  if (rows != oldRows) {
    m_grid->setRowStretch(oldRows, 0);
    m_grid->setRowStretch(rows, 1);
  }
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
  return !m_content->isHidden();
}

void ThumbnailGroup::setExpanded(bool expanded) {
  const bool changed = m_content->isHidden() == expanded;
  m_indicator->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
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
  for (QWidget *part : {static_cast<QWidget *>(m_indicator), static_cast<QWidget *>(m_header)}) {
    part->setProperty("itemSelected", QVariant(selected));
    part->style()->unpolish(part);
    part->style()->polish(part);
  }
}

bool ThumbnailGroup::isSelected() const {
  return m_header->property("itemSelected").toBool();
}
