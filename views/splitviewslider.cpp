/*
 * Draws the split line with its handle and turns mouse use into splitter positions. The mouse
 * handlers and the animation write to the model, and its signal then moves the item, so the slider
 * and the clippers follow the same value. A click without a drag sweeps the line across the photo:
 * from the left edge it goes right and a timer later sends it back, from elsewhere it goes left.
 */
#include "views/splitviewslider.h"

#include <algorithm>

#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSvgRenderer>

#include "views/splitviewmodel.h"
#include "views/viewresources.h"

namespace {

const QColor kAccent(63, 169, 245, 255);
constexpr int kHandlePixels = 150;
// 150 pixmap pixels shown as 20 screen pixels.
constexpr double kHandleShrink = 7.5;
constexpr double kHandleLift = 40.0;

QPixmap renderHandle(qreal ratio) {
  ensureViewResources();
  // At a ratio of 2 this gives 300 real pixels. Setting the ratio on the pixmap below keeps its
  // logical side at 150, so the offset and the scale of the handle stay valid.
  const int side = qRound(kHandlePixels * ratio);
  QPixmap pixmap(side, side);
  pixmap.fill(QColor(0, 0, 0, 0));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  QSvgRenderer renderer(QStringLiteral(":/icons/views/handle.svg"));
  renderer.render(&painter, QRectF(0.0, 0.0, side, side));
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

// The handle pixmap rendered at the resolution of the device it is painted on, again after a move to a
// screen with another pixel ratio.
class HandleItem : public QGraphicsPixmapItem {
public:
  explicit HandleItem(QGraphicsItem *parent) : QGraphicsPixmapItem(parent) { setPixmap(renderHandle(1.0)); }

  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    // setPixmap asks for another paint; the new pixmap carries the right ratio, so the comparison
    // ends the cycle.
    if (!qFuzzyCompare(ratio, pixmap().devicePixelRatioF()))
      setPixmap(renderHandle(ratio));
    QGraphicsPixmapItem::paint(painter, option, widget);
  }
};

} // namespace

SplitViewSlider::SplitViewSlider(SplitViewModel *model, QGraphicsItem *parent)
    : QGraphicsItemGroup(parent), m_model(model), m_line(new QGraphicsLineItem(this)),
      m_handle(new HandleItem(this)), m_animation(new QPropertyAnimation(model, "splitterPos")) {
  QPen pen(kAccent);
  pen.setWidth(0);
  pen.setCosmetic(true);
  m_line->setPen(pen);
  m_handle->setTransformationMode(Qt::SmoothTransformation);
  // Puts the middle of the pixmap at the item's origin, so scaling leaves it centred on the line.
  m_handle->setOffset(-kHandlePixels / 2.0, -kHandlePixels / 2.0);
  m_handle->setCursor(QCursor(Qt::SizeHorCursor));
  m_animation->setDuration(kSweepMs);
  m_returnTimer.setSingleShot(true);
  m_returnTimer.setInterval(kReturnDelayMs);
  QObject::connect(&m_returnTimer, &QTimer::timeout,
                   [this] { animateTo(m_model->splitRect().left() - 1.0); });

  const QRectF rect = model->splitRect();
  m_line->setLine(0.0, rect.top(), 0.0, rect.bottom());
  placeHandle();
  placeAt(model->splitterPos());
  setVisible(model->hasSplit());

  // An item group is no QObject, so the model serves as context. These connections would outlive
  // the slider, which is why they are kept for the destructor to cut.
  m_connections << QObject::connect(model, &SplitViewModel::requestPosChange, model,
                                    [this](double pos) { placeAt(pos); });
  m_connections << QObject::connect(model, &SplitViewModel::requestRectChange, model, [this](QRectF r) {
    prepareGeometryChange();
    m_line->setLine(0.0, r.top(), 0.0, r.bottom());
    placeHandle();
    placeAt(m_model->splitterPos());
  });
  m_connections << QObject::connect(model, &SplitViewModel::requestHasSplitChange, model,
                                    [this](bool hasSplit) { setVisible(hasSplit); });
  m_connections << QObject::connect(model, &SplitViewModel::requestZoomChange, model,
                                    [this](double) { placeHandle(); });
}

SplitViewSlider::~SplitViewSlider() {
  for (const QMetaObject::Connection &connection : qAsConst(m_connections))
    QObject::disconnect(connection);
  m_returnTimer.stop();
  delete m_animation;
}

void SplitViewSlider::placeAt(double pos) {
  const QRectF rect = m_model->splitRect();
  // The item stops one unit outside the rectangle: with edges 0 and 400, position 1000 puts it at
  // 401. There only the line is hidden; the handle can still be grabbed.
  const double x = std::min(std::max(pos, rect.left() - 1.0), rect.right() + 1.0);
  setPos(x, 0.0);
  m_line->setVisible(pos >= rect.left() && pos <= rect.right());
}

void SplitViewSlider::placeHandle() {
  const double zoom = m_model->zoom() > 0.0 ? m_model->zoom() : 1.0;
  // Cancels the view's scale: at zoom 2 the factor is 1 / 15, so 150 units shrink to 10, which the
  // view shows as 20 pixels.
  m_handle->setScale(1.0 / (zoom * kHandleShrink));
  m_handle->setPos(0.0, m_model->splitRect().bottom() - kHandleLift / zoom);
}

void SplitViewSlider::animateTo(double target) {
  if (m_animation->state() == QAbstractAnimation::Running)
    m_animation->stop();
  // No start value is set, so each sweep begins at the splitter's current position.
  m_animation->setDuration(kSweepMs);
  m_animation->setEndValue(target);
  // Kept after it stops because the same object is used for the next sweep.
  m_animation->start(QAbstractAnimation::KeepWhenStopped);
}

void SplitViewSlider::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  // A new press wins over a return still pending from an earlier click.
  m_returnTimer.stop();
  // Stays false until the first move, which is how the release tells a click from a drag.
  m_dragged = false;
  event->accept();
}

void SplitViewSlider::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  m_dragged = true;
  // A sweep still running would keep writing positions against the drag.
  if (m_animation->state() == QAbstractAnimation::Running)
    m_animation->stop();
  // The scene position: a grouped child's event may carry its own coordinates.
  const QPointF inParent =
      parentItem() != nullptr ? parentItem()->mapFromScene(event->scenePos()) : event->scenePos();
  // May lie outside the rectangle; the clippers and placeAt limit it themselves.
  m_model->setSplitterPos(inParent.x());
}

void SplitViewSlider::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  event->accept();
  if (!m_dragged) {
    const QRectF rect = m_model->splitRect();
    if (m_model->splitterPos() <= rect.left()) {
      animateTo(rect.right() + 1.0);
      // The delay counts from the click, not from the end of the sweep.
      m_returnTimer.start();
    } else {
      animateTo(rect.left() - 1.0);
    }
  }
  m_dragged = false;
}
