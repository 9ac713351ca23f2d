/*
 * Turns mouse and wheel input into a crop rectangle held in overlay pixels and paints it over the
 * photo. A press picks one drag mode and records its starting geometry, moves recompute the crop
 * from that geometry, and the release tidies the result. layoutOverlay() ties the pixels to the
 * parent's size: it rebuilds the photo's rectangle and carries the crop over in relative
 * coordinates, the form in which callers also set and read it. Whether a ratio is fixed decides
 * which resize mode a press starts and how the crop is refitted.
 */
#include "views/overlays/cropoverlay.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWheelEvent>

#include "views/overlays/overlayresources.h"

namespace {

// Room left around the photo, in pixels.
constexpr double kMargin = 5.0;
// How near the pointer must be to an edge or corner to take it.
constexpr double kTolerance = 20.0;
// The size an empty crop grows to before a fixed-ratio resize.
constexpr double kMinimumSize = 0.1;
// One wheel notch of 120 scales by about 1.0773.
constexpr double kWheelDivisor = 1553.28;
// Large accumulated or high-resolution deltas would otherwise flip or collapse the rectangle.
constexpr double kMinWheelFactor = 0.5;
constexpr double kMaxWheelFactor = 2.0;
// Serves two comparisons: between aspect ratios in layoutOverlay(), and between coordinates in
// cornerResizeTo(), where a crossing this close to the anchor counts as the anchor itself.
constexpr double kSameRatio = 1e-12;

// Zero stands for "no ratio". resetCrop() then falls back to 1.0, and layoutOverlay() sees a
// change as soon as a photo with a real ratio arrives.
double ratioOf(const QRectF &rect) {
  return rect.height() == 0.0 ? 0.0 : rect.width() / rect.height();
}

// Maps pixels to fractions of the photo. With the photo at (2.5, 2.5) sized 900 x 600, a crop at
// (452.5, 152.5) sized 225 x 300 becomes (0.5, 0.25) sized 0.25 x 0.5. An empty photo gives a null
// rectangle instead of a division by zero.
QRectF toRelative(const QRectF &rect, const QRectF &image) {
  if (image.isEmpty())
    return QRectF();
  return QRectF((rect.left() - image.left()) / image.width(), (rect.top() - image.top()) / image.height(),
                rect.width() / image.width(), rect.height() / image.height());
}

QRectF fromRelative(const QRectF &relative, const QRectF &image) {
  if (image.isEmpty())
    return QRectF();
  return QRectF(image.left() + relative.left() * image.width(), image.top() + relative.top() * image.height(),
                relative.width() * image.width(), relative.height() * image.height());
}

// Drops a perpendicular from the point onto the line through origin. The direction need not have
// unit length, since t is divided by its squared length, but it must not be zero.
QPointF projectOnto(const QPointF &point, const QPointF &origin, const QPointF &direction) {
  const QPointF offset = point - origin;
  const double t = QPointF::dotProduct(offset, direction) / QPointF::dotProduct(direction, direction);
  return origin + direction * t;
}

double distance(const QPointF &a, const QPointF &b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPen guidePen(const QColor &colour, int width) {
  QPen pen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  // A cosmetic pen keeps its width in pixels whatever scale the painter has.
  pen.setCosmetic(true);
  return pen;
}

QPen handlePen(const QColor &colour, int width) {
  // Flat caps end the strokes exactly at their end points, so the lengths in paintHandles() decide
  // how much of the black outline shows.
  return QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

} // namespace

CropOverlay::CropOverlay(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground, true);
  fitCropRectToRatio();
  // A parent passed to the base constructor cannot reach this class's event() override, so it has
  // to be watched from here.
  watchParent();
}

CropOverlay::~CropOverlay() {
  delete m_spiral;
}

// The watched parent is remembered separately because parentWidget() already returns the new one
// when ParentChange arrives, and the filter must come off the old one.
void CropOverlay::watchParent() {
  if (m_watchedParent != nullptr)
    m_watchedParent->removeEventFilter(this);
  m_watchedParent = parentWidget();
  if (m_watchedParent != nullptr)
    m_watchedParent->installEventFilter(this);
}

bool CropOverlay::event(QEvent *event) {
  // The crop panel moves the overlay to the next active area.
  if (event->type() == QEvent::ParentChange) {
    watchParent();
    if (isVisible())
      layoutOverlay();
  }
  return QWidget::event(event);
}

bool CropOverlay::eventFilter(QObject *watched, QEvent *event) {
  // The parent already has its new size when its resize event is delivered. The event is passed
  // on, so the parent still handles it itself.
  if (watched == m_watchedParent && event->type() == QEvent::Resize)
    layoutOverlay();
  return QWidget::eventFilter(watched, event);
}

QSizeF CropOverlay::parentSize() const {
  return parentWidget() != nullptr ? QSizeF(parentWidget()->size()) : QSizeF(size());
}

RectFrame CropOverlay::cropRect() const {
  if (m_imageRect.isEmpty())
    return RectFrame();
  // In the middle of drawing a new rectangle the last one still holds.
  if (m_cropRect.isEmpty())
    return m_rectBeforePress.isEmpty() ? RectFrame(0.0, 0.0, 1.0, 1.0)
                                       : toRelative(m_rectBeforePress, m_imageRect);
  return toRelative(m_cropRect, m_imageRect);
}

// Leaves the ratio fixed to the photo's own, so the crop covers the whole photo and later drags
// keep that shape until setFreeAspectRatio() is called.
void CropOverlay::resetCrop() {
  m_fixedAspectRatio = true;
  m_aspectRatio = ratioOf(m_imageRect) > 0.0 ? ratioOf(m_imageRect) : 1.0;
  fitCropRectToRatio();
  update();
}

void CropOverlay::setMaxCropSize(QSizeF maxSize) {
  if (qFuzzyCompare(maxSize.width(), m_maxCropSize.width()) &&
      qFuzzyCompare(maxSize.height(), m_maxCropSize.height()))
    return;
  m_maxCropSize = maxSize;
  layoutOverlay();
  update();
}

// The fractions are mapped with the current photo rectangle, and parts outside the photo are cut
// off. With a fixed ratio the overlay adopts the new crop's ratio, so the next drag does not force
// it back to the earlier shape.
void CropOverlay::setCropRect(RectFrame newCropRect) {
  const QRectF mapped = fromRelative(newCropRect.normalized(), m_imageRect).intersected(m_imageRect);
  // A stored crop without area would be applied as a zero-size crop: the whole photo instead.
  if (mapped.isEmpty()) {
    fitCropRectToRatio();
  } else {
    m_cropRect = mapped;
    if (m_fixedAspectRatio)
      m_aspectRatio = ratioOf(m_cropRect);
  }
  update();
}

void CropOverlay::setAspectRatio(double ratio) {
  // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
  if (!(ratio > 0.0) || !std::isfinite(ratio))
    return;
  m_aspectRatio = ratio;
  m_fixedAspectRatio = true;
  // A crop that already has this shape keeps its place and size: 300 x 200 stays put for 1.5,
  // while for 1.0 it is replaced by the largest centred square.
  if (qFuzzyCompare(m_cropRect.width(), m_cropRect.height() * ratio))
    return;
  fitCropRectToRatio();
  update();
}

void CropOverlay::setFreeAspectRatio() {
  m_fixedAspectRatio = false;
}

// The value is stored unchecked; one that matches no style in paintGuides() draws no guides.
void CropOverlay::setOverlayStyle(int style) {
  m_overlayStyle = style;
  update();
}

// Gives the largest centred crop of the fixed ratio, or the whole photo when the ratio is free. On
// a 900 x 600 photo, ratio 1.0 yields 600 x 600 with 150 pixels left over on either side.
void CropOverlay::fitCropRectToRatio() {
  const QSizeF size = m_fixedAspectRatio && m_aspectRatio > 0.0
                          ? QSizeF(m_aspectRatio, 1.0).scaled(m_imageRect.size(), Qt::KeepAspectRatio)
                          : m_imageRect.size();
  m_cropRect = QRectF(QPointF(0.0, 0.0), size);
  m_cropRect.moveCenter(m_imageRect.center());
}

int CropOverlay::gridStep() const {
  // Some screens report no resolution; a zero step would never end the drawing loop.
  return std::max(1, physicalDpiX() / 2);
}

void CropOverlay::layoutOverlay() {
  // This and the relative crop must be computed before m_imageRect is replaced, since both
  // describe the old layout. A mere resize of the parent keeps the ratio and so the user's crop; a
  // photo of another shape makes the old crop meaningless, and it is fitted anew.
  const bool ratioChanged =
      !m_maxCropSize.isEmpty() &&
      std::abs(m_maxCropSize.width() / m_maxCropSize.height() - ratioOf(m_imageRect)) > kSameRatio;
  const QRectF relative = toRelative(m_cropRect, m_imageRect);
  const QSizeF area = parentSize();
  m_widgetRect = QRectF(QPointF(0.0, 0.0), area);
  QSizeF imageSize(0.0, 0.0);
  // The margin is taken once from the whole width and height, so centring leaves at least 2.5
  // pixels on each side. A 6000 x 4000 photo in a 905 x 605 parent becomes 900 x 600. The lower
  // bound of zero keeps tiny parents from giving negative sizes.
  if (!m_maxCropSize.isEmpty())
    imageSize = m_maxCropSize.scaled(
        QSizeF(std::max(0.0, area.width() - kMargin), std::max(0.0, area.height() - kMargin)),
        Qt::KeepAspectRatio);
  m_imageRect = QRectF(QPointF(0.0, 0.0), imageSize);
  m_imageRect.moveCenter(m_widgetRect.center());
  if (ratioChanged)
    fitCropRectToRatio();
  else
    m_cropRect = fromRelative(relative, m_imageRect);
  // The event filter watches the parent and not the overlay, so this resize does not lead back
  // into layoutOverlay().
  resize(m_widgetRect.size().toSize());
}

void CropOverlay::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  layoutOverlay();
}

QPointF CropOverlay::clampToImage(const QPointF &point) const {
  return QPointF(std::max(m_imageRect.left(), std::min(point.x(), m_imageRect.right())),
                 std::max(m_imageRect.top(), std::min(point.y(), m_imageRect.bottom())));
}

// Clamps the two corners separately, which can shrink the rectangle and change its ratio; one
// lying wholly outside collapses onto the photo's border.
QRectF CropOverlay::clampRectToImage(const QRectF &rect) const {
  return QRectF(clampToImage(rect.topLeft()), clampToImage(rect.bottomRight()));
}

// Shrinks one side to restore the ratio and keeps the top left corner, so a crop inside the photo
// stays inside. With ratio 2.0, 400 x 300 becomes 400 x 200; with 1.0 it becomes 300 x 300.
void CropOverlay::imposeRatioWithinSize() {
  const QSizeF size = m_cropRect.size();
  const QSizeF fitted =
      QSizeF(size.height() * m_aspectRatio, size.height()).scaled(size, Qt::KeepAspectRatio);
  m_cropRect.setSize(fitted);
}

void CropOverlay::applyMinimumSize(double size) {
  const QSizeF target = m_cropRect.size().expandedTo(QSizeF(size, size));
  QSizeF grown = target;
  if (!m_cropRect.size().isEmpty() && m_fixedAspectRatio)
    grown = m_cropRect.size().scaled(target, Qt::KeepAspectRatioByExpanding);
  m_cropRect.setSize(grown);
  // Growing moves the right and bottom edges outwards, so a crop started at the photo's right or
  // bottom border is shifted back inside.
  m_cropRect.moveLeft(
      std::max(m_imageRect.left(), std::min(m_cropRect.left(), m_imageRect.right() - m_cropRect.width())));
  m_cropRect.moveTop(
      std::max(m_imageRect.top(), std::min(m_cropRect.top(), m_imageRect.bottom() - m_cropRect.height())));
}

// The zone is the edge widened by the tolerance in both directions, so it also reaches past the
// ends. Zones of adjoining edges therefore overlap at their corner, which is what nearAnyCorner()
// relies on.
bool CropOverlay::nearEdge(const QPointF &p, const QPointF &from, const QPointF &to) const {
  const QRectF zone(
      QPointF(std::min(from.x(), to.x()) - kTolerance, std::min(from.y(), to.y()) - kTolerance),
      QPointF(std::max(from.x(), to.x()) + kTolerance, std::max(from.y(), to.y()) + kTolerance));
  return zone.contains(p);
}

bool CropOverlay::nearLeft(const QPointF &p) const {
  return nearEdge(p, m_cropRect.topLeft(), m_cropRect.bottomLeft());
}

bool CropOverlay::nearRight(const QPointF &p) const {
  return nearEdge(p, m_cropRect.topRight(), m_cropRect.bottomRight());
}

bool CropOverlay::nearTop(const QPointF &p) const {
  return nearEdge(p, m_cropRect.topLeft(), m_cropRect.topRight());
}

bool CropOverlay::nearBottom(const QPointF &p) const {
  return nearEdge(p, m_cropRect.bottomLeft(), m_cropRect.bottomRight());
}

bool CropOverlay::nearAnyEdge(const QPointF &p) const {
  return nearLeft(p) || nearRight(p) || nearTop(p) || nearBottom(p);
}

bool CropOverlay::nearAnyCorner(const QPointF &p) const {
  return (nearTop(p) && nearLeft(p)) || (nearTop(p) && nearRight(p)) || (nearBottom(p) && nearLeft(p)) ||
         (nearBottom(p) && nearRight(p));
}

bool CropOverlay::nearRect(const QPointF &p) const {
  return m_cropRect.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(p);
}

void CropOverlay::mousePressEvent(QMouseEvent *event) {
  event->accept();
  m_pressed = true;
  m_rectBeforePress = m_cropRect;
  // A press in the margin counts as one on the photo's nearest border point.
  const QPointF p = clampToImage(event->localPos());
  // The move needs a point more than the tolerance away from the edges. A crop less than 40 pixels
  // wide or high has no such point, so pressing on it resizes it.
  if (nearRect(p) && !nearAnyEdge(p)) {
    startMove(p);
    update();
    return;
  }
  // Far from the crop, a new one starts as a point under the pointer. The tests below run on this
  // new rectangle, which makes the press count as near its corners and so begins a resize.
  if (!nearRect(p))
    m_cropRect = QRectF(p, QSizeF(0.0, 0.0));
  if (m_fixedAspectRatio) {
    if (nearAnyCorner(p))
      startCornerResize(p);
    else
      startFixedEdgeResize(p);
  } else {
    startFreeResize(p);
  }
  update();
}

void CropOverlay::mouseMoveEvent(QMouseEvent *event) {
  event->accept();
  // Moves can arrive without a press when mouse tracking is on.
  if (!m_pressed)
    return;
  const QPointF position = event->localPos();
  if (m_moving)
    moveTo(position);
  else if (m_edgeResizing)
    freeResizeTo(position);
  else if (m_cornerResizing)
    cornerResizeTo(position);
  else if (m_edgeResizingFixed)
    fixedEdgeResizeTo(position);
}

void CropOverlay::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
  m_pressed = false;
  // update() merely schedules a repaint, so the painting sees the corrections made further down.
  update();
  // Must be read before the branches below clear the flags.
  const bool resized = m_edgeResizing || m_cornerResizing || m_edgeResizingFixed;
  if (m_moving) {
    m_moving = false;
  } else if (m_edgeResizing) {
    m_edgeResizing = false;
    m_dragLeft = m_dragRight = m_dragTop = m_dragBottom = false;
  } else if (m_cornerResizing) {
    m_cornerResizing = false;
    // The limited corner is a computed crossing and may lie slightly outside the photo through
    // rounding. Clamping can disturb the ratio, so the ratio is restored afterwards, and by
    // shrinking, which cannot push the crop out again.
    m_cropRect = clampRectToImage(m_cropRect);
    imposeRatioWithinSize();
  } else if (m_edgeResizingFixed) {
    m_edgeResizingFixed = false;
  }
  // A click without a drag would leave a crop without area, applied as a zero-size crop.
  if (resized && m_cropRect.isEmpty() && !m_rectBeforePress.isEmpty())
    m_cropRect = m_rectBeforePress;
}

void CropOverlay::startMove(const QPointF &p) {
  m_moving = true;
  m_pressPoint = p;
  m_startRect = m_cropRect;
  // The range of pointer positions that keep the crop inside the photo. For a photo from (0, 0) to
  // (900, 600), a crop from (100, 100) to (400, 300) and a press at (200, 150), it runs from (100,
  // 50) to (700, 450).
  m_moveBounds = QRectF(m_imageRect.topLeft() - m_cropRect.topLeft() + p,
                        m_imageRect.bottomRight() - m_cropRect.bottomRight() + p);
}

void CropOverlay::moveTo(const QPointF &position) {
  const QPointF clamped(std::max(m_moveBounds.left(), std::min(position.x(), m_moveBounds.right())),
                        std::max(m_moveBounds.top(), std::min(position.y(), m_moveBounds.bottom())));
  // Offsetting the rectangle from the press, not the last one, keeps the pointer on the same spot
  // of the crop after it has been pushed past a border and returns.
  m_cropRect = m_startRect.translated(clamped - m_pressPoint);
  update();
}

void CropOverlay::startFreeResize(const QPointF &p) {
  m_edgeResizing = true;
  m_pressPoint = p;
  m_startRect = m_cropRect;
  // In a narrow crop a point can be near opposite edges at once; right and bottom then win. The
  // same holds for a crop just started as a point, so its press position remains the fixed corner.
  m_dragRight = nearRight(p);
  m_dragLeft = !m_dragRight && nearLeft(p);
  m_dragBottom = nearBottom(p);
  m_dragTop = !m_dragBottom && nearTop(p);
  if (!m_dragLeft && !m_dragRight && !m_dragTop && !m_dragBottom) {
    m_dragRight = true;
    m_dragBottom = true;
  }
}

void CropOverlay::freeResizeTo(const QPointF &position) {
  const QPointF d = position - m_pressPoint;
  QRectF rect = m_startRect;
  if (m_dragRight)
    rect.setRight(rect.right() + d.x());
  else if (m_dragLeft)
    rect.setLeft(rect.left() + d.x());
  // Dragging an edge past the opposite one gives a negative size, which normalizing flips. A crop
  // from x 100 to 400 whose right edge moves by -350 becomes 50 to 100.
  rect = rect.normalized();
  if (m_dragBottom)
    rect.setBottom(rect.bottom() + d.y());
  else if (m_dragTop)
    rect.setTop(rect.top() + d.y());
  rect = rect.normalized();
  m_cropRect = clampRectToImage(rect);
  update();
}

void CropOverlay::startCornerResize(const QPointF &p) {
  m_cornerResizing = true;
  if (m_cropRect.isEmpty())
    applyMinimumSize(kMinimumSize);
  // The corner opposite the pressed one stays fixed. For a newly started crop the first test
  // already holds, so the anchor lies about a tenth of a pixel from the press.
  if (nearTop(p) && nearLeft(p))
    m_anchor = m_cropRect.bottomRight();
  else if (nearBottom(p) && nearRight(p))
    m_anchor = m_cropRect.topLeft();
  else if (nearTop(p) && nearRight(p))
    m_anchor = m_cropRect.bottomLeft();
  else
    m_anchor = m_cropRect.topRight();
}

// Projects the pointer onto both diagonals and takes the nearer result, so the crop can flip to
// any side of the anchor and still keep its ratio. With ratio 1.0, the anchor at (0, 0) and the
// pointer at (300, 100), the candidates are (100, -100) and (200, 200); the second is nearer and
// gives a 200 x 200 crop.
void CropOverlay::cornerResizeTo(const QPointF &position) {
  const double r = m_aspectRatio;
  // The two diagonals of rectangles of ratio r through the anchor (y grows downwards).
  const QPointF first = projectOnto(position, m_anchor, QPointF(r, -1.0));
  const QPointF second = projectOnto(position, m_anchor, QPointF(r, 1.0));
  QPointF corner = distance(first, position) < distance(second, position) ? first : second;
  if (!m_imageRect.contains(corner)) {
    const QLineF diagonal(m_anchor, corner);
    const QLineF edges[] = {
        QLineF(m_imageRect.topLeft(), m_imageRect.topRight()),
        QLineF(m_imageRect.topRight(), m_imageRect.bottomRight()),
        QLineF(m_imageRect.bottomRight(), m_imageRect.bottomLeft()),
        QLineF(m_imageRect.bottomLeft(), m_imageRect.topLeft()),
    };
    // Cuts the diagonal where it leaves the photo, which keeps the ratio where clamping x and y
    // separately would not. An anchor on the border crosses that border at once, so this crossing
    // is skipped. Without another one the crop stays empty, and cropRect() reports the crop from
    // before the press.
    QPointF limited = m_anchor;
    for (const QLineF &edge : edges) {
      QPointF crossing;
      if (diagonal.intersects(edge, &crossing) == QLineF::BoundedIntersection &&
          (std::abs(crossing.x() - m_anchor.x()) > kSameRatio ||
           std::abs(crossing.y() - m_anchor.y()) > kSameRatio)) {
        limited = crossing;
        break;
      }
    }
    corner = limited;
  }
  m_cropRect = QRectF(m_anchor, corner).normalized();
  update();
}

void CropOverlay::startFixedEdgeResize(const QPointF &p) {
  m_edgeResizingFixed = true;
  if (m_cropRect.isEmpty())
    applyMinimumSize(kMinimumSize);
  m_pressPoint = p;
  m_startRect = m_cropRect;
  // The middle of the opposite edge becomes the anchor, so the dragged side sets one dimension and
  // the other grows evenly to both sides of it.
  const QPointF centre = m_cropRect.center();
  if (nearLeft(p)) {
    m_anchor = QPointF(m_cropRect.right(), centre.y());
    m_horizontalDrag = true;
  } else if (nearRight(p)) {
    m_anchor = QPointF(m_cropRect.left(), centre.y());
    m_horizontalDrag = true;
  } else if (nearTop(p)) {
    m_anchor = QPointF(centre.x(), m_cropRect.bottom());
    m_horizontalDrag = false;
  } else {
    m_anchor = QPointF(centre.x(), m_cropRect.top());
    m_horizontalDrag = false;
  }
}

void CropOverlay::fixedEdgeResizeTo(const QPointF &position) {
  const QPointF p = clampToImage(position);
  const double r = m_aspectRatio;
  const double ax = m_anchor.x();
  const double ay = m_anchor.y();
  QRectF proposal;
  if (m_horizontalDrag) {
    // The sign of w tells on which side of the anchor the pointer is; normalized() below turns a
    // negative width into a rectangle to the left.
    const double w = p.x() - ax;
    const double h = std::abs(w / r);
    proposal = QRectF(ax, ay - h / 2.0, w, h);
  } else {
    const double h = p.y() - ay;
    const double w = std::abs(h * r);
    proposal = QRectF(ax - w / 2.0, ay, w, h);
  }
  m_cropRect = proposal.normalized();
  if (!m_cropRect.isEmpty() && !m_imageRect.contains(m_cropRect)) {
    const QRectF inside = m_cropRect.intersected(m_imageRect);
    if (m_horizontalDrag) {
      // The height is centred on the anchor, so the nearer of the top and bottom borders limits
      // it, and through the ratio the width. With a 900 x 600 photo at (0, 0), ratio 1.5, anchor
      // (100, 200) and pointer x 850, the proposal is 750 x 500 and sticks out at the top; 2 x 1.5
      // x 200 limits the width to 600 and the height to 400.
      const double w = std::min(inside.width(), 2.0 * r * std::min(ay - inside.top(), inside.bottom() - ay));
      const double h = w / r;
      // The x expression gives the anchor when dragging to the right and the anchor minus w when
      // dragging to the left.
      m_cropRect = QRectF(std::max(ax - w, std::min(p.x(), ax)), ay - h / 2.0, w, h);
    } else {
      const double w = std::min(2.0 * std::min(ax - inside.left(), inside.right() - ax), r * inside.height());
      const double h = w / r;
      m_cropRect = QRectF(ax - w / 2.0, std::max(ay - h, std::min(p.y(), ay)), w, h);
    }
  }
  update();
}

void CropOverlay::wheelEvent(QWheelEvent *event) {
  event->accept();
  const QPointF pointer = event->position();
  if (!m_cropRect.contains(pointer))
    return;
  const double factor =
      std::max(kMinWheelFactor, std::min(kMaxWheelFactor, 1.0 + event->angleDelta().y() / kWheelDivisor));
  // Scaling both corners about the pointer keeps the spot beneath it in place. A step that would
  // leave the photo is dropped as a whole, not cut to fit.
  const QRectF scaled(pointer + (m_cropRect.topLeft() - pointer) * factor,
                      pointer + (m_cropRect.bottomRight() - pointer) * factor);
  if (!m_imageRect.contains(scaled))
    return;
  m_cropRect = scaled;
  // Rounding over many steps would otherwise let the shape drift away from the fixed ratio.
  if (m_fixedAspectRatio)
    imposeRatioWithinSize();
  update();
}

void CropOverlay::paintEvent(QPaintEvent *) {
  // Catches a size difference that no layout has handled yet, so the steps below do not draw from
  // old geometry.
  if (parentWidget() != nullptr && parentWidget()->size() != size())
    layoutOverlay();
  // The order is the stacking order, with the handles on top. The painters are local to these
  // methods, so one has ended before the next opens on the same widget.
  paintShade();
  paintGuides();
  paintFrame();
  paintHandles();
}

void CropOverlay::paintShade() {
  QPainter painter(this);
  QPainterPath image;
  image.addRect(m_imageRect);
  QPainterPath crop;
  crop.addRect(m_cropRect);
  painter.fillPath(image.subtracted(crop), QColor(0, 0, 0, 127));
}

void CropOverlay::paintGuides() {
  QPainter painter(this);
  painter.setBrush(Qt::NoBrush);
  // A wide white line beneath a thin black one keeps the guides visible on dark and bright photos
  // alike.
  const QPen halo = guidePen(Qt::white, 3);
  const QPen line = guidePen(Qt::black, 1);
  const auto draw = [&](const QLineF &segment) {
    painter.setPen(halo);
    painter.drawLine(segment);
    painter.setPen(line);
    painter.drawLine(segment);
  };
  const QRectF c = m_cropRect;
  const auto fractions = [&](double a, double b) {
    for (double f : {a, b})
      draw(QLineF(c.left(), c.top() + c.height() * f, c.right(), c.top() + c.height() * f));
    for (double f : {a, b})
      draw(QLineF(c.left() + c.width() * f, c.top(), c.left() + c.width() * f, c.bottom()));
  };
  switch (m_overlayStyle) {
  case THIRDS:
    fractions(0.33333, 0.66667);
    break;
  case GOLDEN_SECTION:
    fractions(0.381966, 0.618034);
    break;
  case GRID: {
    const int step = gridStep();
    const QPointF centre = c.center();
    // Lines spread from the centre both ways, so the grid stays symmetric whatever the crop's
    // size. A crop 200 pixels wide with a step of 48 uses offsets 0, 48 and 96 and shows five
    // upright lines.
    for (int offset = 0; offset < c.width() / 2.0; offset += step) {
      draw(QLineF(centre.x() + offset, c.top(), centre.x() + offset, c.bottom()));
      draw(QLineF(centre.x() - offset, c.top(), centre.x() - offset, c.bottom()));
    }
    for (int offset = 0; offset < c.height() / 2.0; offset += step) {
      draw(QLineF(c.left(), centre.y() + offset, c.right(), centre.y() + offset));
      draw(QLineF(c.left(), centre.y() - offset, c.right(), centre.y() - offset));
    }
    break;
  }
  case GOLDEN_SPIRAL: {
    if (c.isEmpty())
      break;
    // Created at first use and kept for later paints; the destructor deletes it. The renderer
    // loads its resource path during construction, so ensureOverlayResources() is called before
    // it.
    if (m_spiral == nullptr) {
      ensureOverlayResources();
      m_spiral = new QSvgRenderer(QStringLiteral(":/icons/overlays/golden-ratio-spiral-outlined.svg"));
    }
    // The drawing fills a unit square centred on the origin, which a quarter turn maps onto
    // itself. The rotation applies before the scaling, so a tall crop gets a turned spiral that
    // still fills it exactly.
    painter.translate(c.center());
    painter.scale(c.width(), c.height());
    if (c.height() > c.width())
      painter.rotate(-90.0);
    m_spiral->render(&painter, QRectF(-0.5, -0.5, 1.0, 1.0));
    break;
  }
  default:
    break;
  }
}

void CropOverlay::paintFrame() {
  QPainter painter(this);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QColor(240, 240, 240));
  painter.drawRect(m_cropRect);
  painter.setPen(Qt::black);
  painter.drawRect(m_cropRect.adjusted(-1.0, -1.0, 1.0, 1.0));
}

void CropOverlay::paintHandles() {
  QPainter painter(this);
  painter.setBrush(Qt::NoBrush);
  // One pixel outside the crop, so the handles sit on the black line drawn by paintFrame().
  const QRectF r = m_cropRect.adjusted(-1.0, -1.0, 1.0, 1.0);
  const auto at = [&painter](const QPointF &point, double angle, const std::function<void()> &draw) {
    painter.save();
    painter.translate(point);
    painter.rotate(angle);
    draw();
    painter.restore();
  };
  const auto edge = [&painter] {
    painter.setPen(handlePen(Qt::black, 3));
    painter.drawLine(QPointF(-9, 0), QPointF(9, 0));
    painter.setPen(handlePen(Qt::white, 2));
    painter.drawLine(QPointF(-8, 0), QPointF(8, 0));
  };
  // Drawn as the top left corner, with arms to the right and downwards; a turn of 90 degrees
  // points them left and down for the top right one, and so on around the crop. The shorter,
  // thinner white line leaves a black outline.
  const auto corner = [&painter] {
    painter.setPen(handlePen(Qt::black, 3));
    painter.drawPolyline(QPolygonF({QPointF(0, 11), QPointF(0, 0), QPointF(11, 0)}));
    painter.setPen(handlePen(Qt::white, 2));
    painter.drawPolyline(QPolygonF({QPointF(0, 10), QPointF(0, 0), QPointF(10, 0)}));
  };
  at(QPointF(r.center().x(), r.top()), 0.0, edge);
  at(QPointF(r.right(), r.center().y()), 90.0, edge);
  at(QPointF(r.center().x(), r.bottom()), 180.0, edge);
  at(QPointF(r.left(), r.center().y()), -90.0, edge);
  at(r.topLeft(), 0.0, corner);
  at(r.topRight(), 90.0, corner);
  at(r.bottomRight(), 180.0, corner);
  at(r.bottomLeft(), -90.0, corner);
}
