#include "widgets/thumbnailwidget.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int nameHeight = 20;
// One picture width for every tile, whatever the room of its browser: a row of two then stays low enough
// for the browsers of the side bar to show it whole, captions included.
constexpr int pictureWidth = 120;
constexpr int starSize = 20;
// The height a tile without picture gives its picture, relative to its width.
constexpr double defaultAspect = 2.0 / 3.0;
// The flattest and the tallest picture a tile takes: a panorama or a tall strip is shown by its middle,
// cut to these, rather than as a line a few pixels high or a tile taller than the browser.
constexpr double flattestAspect = 1.0 / 2.0;
constexpr double tallestAspect = 3.0 / 2.0;

// What of `image` a tile of `target` shows: all of it, or for a picture flatter or taller than a tile
// takes, its middle part with the shape of `target`.
QRect shownPart(const QImage &image, const QRect &target) {
  const double imageShape = double(image.height()) / double(image.width());
  if (target.width() <= 0 || target.height() <= 0 ||
      (imageShape >= flattestAspect && imageShape <= tallestAspect))
    return image.rect();
  const double shape = double(target.height()) / double(target.width());
  if (imageShape < shape) {
    const int width = std::max(1, int(image.height() / shape + 0.5));
    return QRect((image.width() - width) / 2, 0, width, image.height());
  }
  const int height = std::max(1, int(image.width() * shape + 0.5));
  return QRect(0, (image.height() - height) / 2, image.width(), height);
}

} // namespace

ThumbnailWidget::ThumbnailWidget(const QString &name, QWidget *parent)
    : QWidget(parent), m_name(name), m_spinner(new QTimer(this)), m_star(new QToolButton(this)) {
  setObjectName(QStringLiteral("thumbnailWidget"));
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_star->setObjectName(QStringLiteral("favoriteButton"));
  m_star->setCheckable(true);
  m_star->setFixedSize(starSize, starSize);
  m_star->setCursor(Qt::PointingHandCursor);
  m_star->setToolTip(tr("Favorite"));
  connect(m_star, &QToolButton::clicked, this, &ThumbnailWidget::favorite);
  m_spinner->setInterval(80);
  connect(m_spinner, &QTimer::timeout, this, [this]() {
    m_spinnerAngle = (m_spinnerAngle + 30) % 360;
    update(pictureRect());
  });
}

void ThumbnailWidget::setImage(const QImage &image) {
  if (image.cacheKey() == m_image.cacheKey())
    return;
  const bool aspectChanged = image.isNull() != m_image.isNull() || image.size() != m_image.size();
  m_image = image;
  if (aspectChanged) {
    updateGeometry();
    placeStar();
  }
  update();
}

bool ThumbnailWidget::hasPicture() const {
  return !m_image.isNull() || m_loading;
}

void ThumbnailWidget::setLoading(bool loading) {
  if (loading == m_loading)
    return;
  const bool hadPicture = hasPicture();
  m_loading = loading;
  if (hasPicture() != hadPicture) {
    updateGeometry();
    placeStar();
  }
  if (loading && isVisible())
    m_spinner->start();
  else if (!loading)
    m_spinner->stop();
  update();
}

void ThumbnailWidget::setStarred(bool starred) {
  m_star->setChecked(starred);
}

bool ThumbnailWidget::isStarred() const {
  return m_star->isChecked();
}

void ThumbnailWidget::setSelected(bool selected) {
  if (selected == m_selected)
    return;
  m_selected = selected;
  style()->unpolish(this);
  style()->polish(this);
  update();
}

QSize ThumbnailWidget::sizeHint() const {
  return QSize(pictureWidth, heightForWidth(pictureWidth));
}

int ThumbnailWidget::heightForWidth(int width) const {
  // No picture and none coming (no photo to draw the looks on): the name alone, with no empty frame.
  if (!hasPicture())
    return nameHeight;
  const double aspect =
      m_image.isNull() || m_image.width() == 0
          ? defaultAspect
          : std::clamp(double(m_image.height()) / double(m_image.width()), flattestAspect, tallestAspect);
  return int(width * aspect) + nameHeight;
}

QRect ThumbnailWidget::pictureRect() const {
  if (!hasPicture())
    return QRect(0, 0, width(), 0);
  return QRect(0, 0, width(), std::max(0, height() - nameHeight));
}

void ThumbnailWidget::placeStar() {
  // On the picture's corner, or at the end of the name when there is no picture.
  const int top = hasPicture() ? 4 : std::max(0, (height() - starSize) / 2);
  m_star->move(width() - starSize - 4, top);
}

// Any button chooses the tile, so that a right click acts on the tile under it.
void ThumbnailWidget::mousePressEvent(QMouseEvent *event) {
  event->accept();
  emit selected();
}

void ThumbnailWidget::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeStar();
}

void ThumbnailWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect picture = pictureRect();
  painter.fillRect(picture, QColor(45, 45, 45));
  if (!m_image.isNull())
    painter.drawImage(picture, m_image, shownPart(m_image, picture));
  if (m_loading) {
    if (!m_spinner->isActive())
      m_spinner->start();
    const int side = std::min(24, std::min(picture.width(), picture.height()) / 2);
    const QRect arc(picture.center().x() - side / 2, picture.center().y() - side / 2, side, side);
    painter.setPen(QPen(QColor(70, 210, 242), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(arc, -m_spinnerAngle * 16, 270 * 16);
  }
  if (m_selected || underMouse()) {
    painter.setPen(QPen(m_selected ? QColor(66, 128, 146) : QColor(110, 110, 110), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect((hasPicture() ? picture : rect()).adjusted(1, 1, -1, -1));
  }
  const QRect label(0, hasPicture() ? picture.bottom() + 1 : 0, width(), nameHeight);
  // Without a picture the star stands at the end of the name.
  const int room = label.width() - 8 - (hasPicture() ? 0 : starSize + 4);
  // The chosen tile's name is bold; its ellipsis is measured in the bold font.
  QFont nameFont = font();
  nameFont.setBold(m_selected);
  painter.setFont(nameFont);
  painter.setPen(m_selected ? QColor(255, 255, 255) : QColor(175, 175, 175));
  painter.drawText(label.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, room));
}
