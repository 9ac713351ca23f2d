/*
 * Shows two photo items in one rectangle by clipping each to its side of the split line. The
 * setters only write to the model; its signals come back here and move the clippers, and the
 * slider listens to the same signals. A drag, an animation and a call from outside therefore all
 * take one path.
 */
#include "views/splitview.h"

#include <algorithm>

#include <QGraphicsScene>

#include "views/itemclipper.h"
#include "views/splitviewmodel.h"
#include "views/splitviewslider.h"

SplitView::SplitView(QGraphicsItem *parent)
    : QGraphicsObject(parent), m_model(new SplitViewModel()), m_leftClipper(new ItemClipper(this)),
      m_rightClipper(new ItemClipper(this)), m_slider(nullptr) {
  setFlag(QGraphicsItem::ItemHasNoContents, true);
  m_slider = new SplitViewSlider(m_model, this);
  connect(m_model, &SplitViewModel::requestPosChange, this, [this](double pos) {
    placeClippers(pos);
    emit splitterPositionChanged(pos);
  });
  connect(m_model, &SplitViewModel::requestRectChange, this, [this](QRectF) {
    prepareGeometryChange();
    placeClippers(m_model->splitterPos());
  });
  connect(m_model, &SplitViewModel::requestHasSplitChange, this,
          [this](bool) { placeClippers(m_model->splitterPos()); });
  placeClippers(m_model->splitterPos());
}

SplitView::~SplitView() {
  // Destroying an item destroys its children, so the photos are taken out first; they belong to
  // the view.
  releaseChildren(m_leftClipper);
  releaseChildren(m_rightClipper);
  // The slider goes before the model, which it and its animation still use.
  delete m_slider;
  m_slider = nullptr;
  delete m_model;
}

void SplitView::releaseChildren(ItemClipper *clipper) {
  const QList<QGraphicsItem *> children = clipper->childItems();
  for (QGraphicsItem *child : children) {
    // Clearing the parent alone would leave the photo in the scene as a top-level item.
    if (child->scene() != nullptr)
      child->scene()->removeItem(child);
    child->setParentItem(nullptr);
  }
}

QRectF SplitView::boundingRect() const {
  return m_model->splitRect();
}

void SplitView::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void SplitView::setItems(QGraphicsItem *before, QGraphicsItem *after) {
  releaseChildren(m_leftClipper);
  releaseChildren(m_rightClipper);
  if (before != nullptr)
    before->setParentItem(m_leftClipper);
  if (after != nullptr)
    after->setParentItem(m_rightClipper);
  // The slider stays above both photos.
  m_slider->setZValue(1.0);
}

void SplitView::setSplitRect(const QRectF &rect) {
  m_model->setSplitRect(rect);
}

void SplitView::setHasSplit(bool hasSplit) {
  m_model->setHasSplit(hasSplit);
}

void SplitView::setZoom(double zoom) {
  m_model->setZoom(zoom);
}

void SplitView::centerSplitter() {
  m_model->setSplitterPos(m_model->splitRect().center().x());
}

void SplitView::resetSplitter() {
  // Just left of the rectangle the left clipper is empty and the line is hidden.
  m_model->setSplitterPos(m_model->splitRect().left() - 1.0);
}

bool SplitView::isSliderDragging() const {
  return m_slider != nullptr && m_slider->isDragged();
}

void SplitView::placeClippers(double pos) {
  const QRectF r = m_model->splitRect();
  // For a rectangle from 100 to 500, position 300 splits it there and 99 is raised to 100. Without
  // a split the edge is 500, and only the left photo shows.
  const double a = m_model->hasSplit() ? std::max(std::min(pos, r.right()), r.left()) : r.right();
  m_leftClipper->setRect(QRectF(r.topLeft(), QPointF(a, r.bottom())));
  m_rightClipper->setRect(QRectF(QPointF(a, r.top()), r.bottomRight()));
}
