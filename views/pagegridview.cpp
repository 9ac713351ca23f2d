/*
 * Lays out a page of image cells, keeps one of them current and passes selection, quick
 * corrections and view changes between the cells and the rest of the program. A click on another
 * cell only asks for a change of image; the switch happens when setActiveCell is called in answer.
 * Images and cells are matched by index, so displayImages sets the grid first and then fills it.
 * Changing the grid replaces the cells and leaves no current one until setActiveCell runs. With
 * synchronised views, the shown region and split position of the current cell are copied to the
 * others.
 */
#include "views/pagegridview.h"

#include <algorithm>

#include <QGridLayout>
#include <QPainter>
#include <QPen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>

#include "model/appstatemanager.h"
#include "model/qvtlparams.h"
#include "platform/engine/vtldetector.h"
#include "views/pageitemwidget.h"
#include "views/singleimagearea.h"

namespace {

// Keeps the split positions that one grid copies to its cells from coming back through signal chains.
bool g_synchronizingSplit = false;

const QColor kCurrentFrame(69, 197, 227, 255);

// Null for a missing cell and also for a cell that hosts another kind of view; callers take both
// as nothing to connect or synchronise.
SingleImageArea *singleViewOf(const PageItemWidget *cell) {
  return cell == nullptr ? nullptr : qobject_cast<SingleImageArea *>(cell->imageArea()->hostedView());
}

} // namespace

PageGridView::PageGridView(QWidget *parent) : QWidget(parent), m_layout(new QGridLayout()) {
  // Registered by name so that signals carrying these types can also be delivered through queued
  // connections.
  qRegisterMetaType<SharedVtlImage>("SharedVtlImage");
  qRegisterMetaType<QuickCorrectAction>("QuickCorrectAction");
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(1);
  setLayout(m_layout);
  setGridSize(1, 1, ImageArea::SINGLE_VIEW);
  setActiveCell(0, true);
  connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this,
          &PageGridView::setupFaceLayers);
}

PageGridView::~PageGridView() {
  // Members are destroyed before the QObject base drops its connections. An image that dies along
  // with m_images would otherwise run its destroyed handler on a list being torn down.
  disconnect(m_pendingQuickCorrect);
  for (const QMetaObject::Connection &connection : qAsConst(m_imageConnections))
    disconnect(connection);
}

void PageGridView::setGridSize(int columns, int rows, ImageArea::ViewMode viewMode) {
  // An unchanged grid keeps its cells, their connections and the current cell.
  if (columns == m_columns && rows == m_rows)
    return;
  m_columns = columns;
  m_rows = rows;
  for (PageItemWidget *cell : qAsConst(m_cells)) {
    m_layout->removeWidget(cell);
    cell->hide();
    for (const QMetaObject::Connection &connection : m_hostedViewConnections.value(cell))
      disconnect(connection);
    disconnect(cell, nullptr, this, nullptr);
    disconnect(cell->imageArea(), nullptr, this, nullptr);
    // The grid may be changed from within a cell's own signal, so the cell is taken out, hidden
    // and disconnected now and deleted from the event loop.
    cell->deleteLater();
  }
  m_hostedViewConnections.clear();
  for (const QMetaObject::Connection &connection : qAsConst(m_currentConnections))
    disconnect(connection);
  m_currentConnections.clear();
  disconnect(m_currentSplitConnection);
  m_cells.clear();
  m_currentCell = nullptr;

  // Each factor is limited by itself: -1 columns by -2 rows would otherwise multiply to 2 cells.
  const int count = std::max(0, columns) * std::max(0, rows);
  for (int i = 0; i < count; ++i) {
    auto *cell = new PageItemWidget();
    cell->imageArea()->setViewMode(viewMode);
    int row = 0;
    int column = 0;
    // Takes the first free place, row by row. With 3 columns, cell 4 finds row 0 and the start of
    // row 1 taken and lands in row 1, column 1. This relies on the old cells having left the
    // layout above.
    while (m_layout->itemAtPosition(row, column) != nullptr) {
      if (++column >= columns) {
        column = 0;
        ++row;
      }
    }
    m_layout->addWidget(cell, row, column);
    m_cells.append(cell);
    connectHostedView(cell);
    // A replaced hosted view is connected again at once.
    connect(cell->imageArea(), &ImageArea::hostedViewChanged, this, [this, cell](QWidget *) {
      connectHostedView(cell);
      if (cell == m_currentCell)
        connectCurrentSplit();
    });
    // The captured index stays right for the cell's whole life, since cells are only ever replaced
    // all together.
    connect(
        cell, &PageItemWidget::quickCorrectChanged, this,
        [this, cell, i](QuickCorrectAction action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
          cellQuickCorrect(cell, i, action, button, modifiers);
        });
  }
}

void PageGridView::connectHostedView(PageItemWidget *cell) {
  // Drops the links to the previously hosted view; for a new cell the list is empty.
  for (const QMetaObject::Connection &connection : m_hostedViewConnections.value(cell))
    disconnect(connection);
  QList<QMetaObject::Connection> connections;
  if (SingleImageArea *view = singleViewOf(cell)) {
    connections << connect(view, &SingleImageArea::imageAreaSelected, this, &PageGridView::imageAreaSelected);
    connections << connect(view, &SingleImageArea::editedLowResUpdated, cell,
                           &PageItemWidget::setQuickCorrectValues);
  }
  m_hostedViewConnections.insert(cell, connections);
}

void PageGridView::connectCurrentSplit() {
  // Only the current cell's slider drives the others, so the previous link goes even when the new
  // cell has no single view.
  disconnect(m_currentSplitConnection);
  if (SingleImageArea *view = singleViewOf(m_currentCell))
    m_currentSplitConnection = connect(view, &SingleImageArea::sliderPositionChanged, this,
                                       &PageGridView::synchronizeSliderPosition);
}

void PageGridView::displayImages(QList<SharedVtlImage> images, int nrColumns, int nrRows,
                                 ImageArea::ViewMode viewMode) {
  setGridSize(nrColumns, nrRows, viewMode);
  // Cut before the list is cleared, so that an image released by the clearing does not call back
  // into it.
  for (const QMetaObject::Connection &connection : qAsConst(m_imageConnections))
    disconnect(connection);
  m_imageConnections.clear();
  m_images.clear();
  // More images than cells: the surplus is not shown.
  const int shown = std::min(images.size(), m_cells.size());
  for (int i = 0; i < shown; ++i) {
    const SharedVtlImage &image = images.at(i);
    PageItemWidget *cell = m_cells.at(i);
    cell->show();
    cell->imageArea()->setVtlImage(image);
    cell->setQuickCorrectValues(image);
    // Null images are stored too, which keeps the index of an image equal to that of its cell.
    m_images.append(image);
    if (image.isNull())
      continue;
    // A plain pointer: the handler must not keep the image alive.
    QObject *watched = image.data();
    m_imageConnections << connect(watched, &QObject::destroyed, this, [this, watched] {
      // Runs backwards because removing an entry shifts those after it, and one image may be shown
      // in several cells.
      for (int k = m_images.size() - 1; k >= 0; --k)
        if (m_images.at(k).data() == watched)
          m_images.removeAt(k);
    });
  }
  for (int i = shown; i < m_cells.size(); ++i) {
    PageItemWidget *cell = m_cells.at(i);
    QSizePolicy policy = cell->sizePolicy();
    // A hidden cell keeps its space: three images in a 2 by 2 grid leave the fourth quarter blank
    // instead of stretching the others.
    policy.setRetainSizeWhenHidden(true);
    cell->setSizePolicy(policy);
    cell->hide();
  }
}

// With suppressOldArea set, receivers get null as the old area. An index outside the page or the
// cell already current changes nothing and sends no signal.
void PageGridView::setActiveCell(int idxOnPage, bool suppressOldArea) {
  if (idxOnPage < 0 || idxOnPage >= m_cells.size())
    return;
  PageItemWidget *cell = m_cells.at(idxOnPage);
  if (cell == m_currentCell)
    return;
  ImageArea *oldArea = nullptr;
  if (m_currentCell != nullptr) {
    for (const QMetaObject::Connection &connection : qAsConst(m_currentConnections))
      disconnect(connection);
    m_currentConnections.clear();
    if (!suppressOldArea)
      disconnect(m_currentSplitConnection);
    oldArea = suppressOldArea ? nullptr : m_currentCell->imageArea();
  }
  m_currentCell = cell;
  // Sent once m_currentCell is the new cell, so receivers already read the new state. The region
  // connection follows afterwards, so a region they set on the new area is not copied to the other
  // cells.
  emit activeImageAreaChanged(idxOnPage, cell->imageArea(), oldArea);
  m_currentConnections << connect(cell->imageArea(), &ImageArea::shownRegionChanged, this,
                                  &PageGridView::synchronizeShownRegion);
  connectCurrentSplit();
  // Repaints the grid, which moves the frame to the new cell.
  update();
}

QList<ImageArea *> PageGridView::imageAreas() const {
  QList<ImageArea *> areas;
  for (PageItemWidget *cell : m_cells)
    areas << cell->imageArea();
  return areas;
}

void PageGridView::setCurrentImage(SharedVtlImage image) {
  for (int k = 0; k < m_images.size(); ++k) {
    // A null image never matches, although empty cells hold null entries as well.
    if (m_images.at(k).data() == image.data() && !image.isNull()) {
      setActiveCell(k, false);
      return;
    }
  }
}

void PageGridView::currentFileIndexChanged(int, int, int idxOnPage) {
  setActiveCell(idxOnPage, false);
}

// Only asks for the change; the current cell stays as it is until the answer arrives. A cell
// without an image sends its index with a null image.
void PageGridView::imageAreaSelected(SingleImageArea *selection) {
  if (selection == nullptr || selection == singleViewOf(m_currentCell))
    return;
  for (int k = 0; k < m_cells.size(); ++k) {
    if (singleViewOf(m_cells.at(k)) == selection) {
      emit requestCurrentImageChange(k, k < m_images.size() ? m_images.at(k) : SharedVtlImage());
      return;
    }
  }
}

// A correction on the current cell is passed on at once. On another cell it is held back until
// that cell is current, because the receivers of quickCorrectChanged are not told which cell it
// came from.
void PageGridView::cellQuickCorrect(PageItemWidget *cell, int index, QuickCorrectAction action,
                                    Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (cell == m_currentCell) {
    emit quickCorrectChanged(action, button, modifiers);
    emit changed(false);
    return;
  }
  // Waits for the next change of the current cell only: it acts when that cell became current, and
  // is dropped when any other did.
  disconnect(m_pendingQuickCorrect);
  // The grid may be rebuilt while the correction waits, and then the cell is gone.
  QPointer<PageItemWidget> target(cell);
  m_pendingQuickCorrect =
      connect(this, &PageGridView::activeImageAreaChanged, this,
              [this, target, action, button, modifiers](int, ImageArea *newArea, ImageArea *) {
                disconnect(m_pendingQuickCorrect);
                if (!target.isNull() && newArea == target->imageArea())
                  emit quickCorrectChanged(action, button, modifiers);
              });
  // Comes last, since the answer may arrive during this very call and the handler must be
  // connected by then.
  emit requestCurrentImageChange(index, index < m_images.size() ? m_images.at(index) : SharedVtlImage());
}

void PageGridView::setCurrentViewMode(ImageArea::ViewMode mode) {
  if (m_currentCell != nullptr)
    m_currentCell->imageArea()->setViewMode(mode);
  // Also ends synchronised viewing: both synchronise methods return at once while this is false.
  m_synchronizeViews = false;
}

void PageGridView::setZoomMode(AbstractImageArea::ZoomMode mode) {
  for (PageItemWidget *cell : qAsConst(m_cells))
    cell->imageArea()->setZoomMode(mode);
}

void PageGridView::setQuickCorrectButtonsVisible(bool visible, bool keepSpaceWhenHidden) {
  for (PageItemWidget *cell : qAsConst(m_cells))
    cell->setQuickCorrectButtonsVisible(visible, keepSpaceWhenHidden);
}

void PageGridView::setCurrentQuickCorrectValue(QuickCorrectAction type, int value) {
  // Silences the grid, not the cell. Should the cell report the new value, cellQuickCorrect still
  // runs, but its signals stop here, so a value set from code is not announced as a user's
  // correction.
  const QSignalBlocker blocker(this);
  if (m_currentCell != nullptr)
    m_currentCell->setQuickCorrectValue(type, value);
}

void PageGridView::clearImages() {
  for (PageItemWidget *cell : qAsConst(m_cells))
    cell->clearImage();
}

VtlImage *PageGridView::currentImage() const {
  // Without a current cell indexOf gives -1 and the result is null; the same goes for a cell
  // beyond the last image.
  const int index = m_cells.indexOf(m_currentCell);
  return index >= 0 && index < m_images.size() ? m_images.at(index).data() : nullptr;
}

// Copies only the three colour shifts. Exposure is not written, as its button may be showing a
// detected value instead of block.strength.
void PageGridView::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0 || m_currentCell == nullptr)
    return;
  VTLParams &block = params->block(0);
  block.iDeltaR = m_currentCell->quickCorrectValue(QuickCorrectAction::Red);
  block.iDeltaG = m_currentCell->quickCorrectValue(QuickCorrectAction::Green);
  block.iDeltaB = m_currentCell->quickCorrectValue(QuickCorrectAction::Blue);
}

void PageGridView::loadParams(const QVTLParams *params) {
  const QSignalBlocker blocker(this);
  if (params == nullptr || params->count() == 0 || m_currentCell == nullptr)
    return;
  const VTLParams &block = params->block(0);
  // A detected exposure counts only for the image it was found on. If 25 was detected for one
  // image with strength 10, reloading that image with ASSOn set shows 25, while any other shows
  // its own strength. The null test keeps a missing image from matching a missing record.
  const bool detectedHere = m_hasDetectedExposure && !m_detectedExposureImage.isNull() &&
                            m_detectedExposureImage.data() == currentImage();
  m_currentCell->setQuickCorrectValue(QuickCorrectAction::Exposure,
                                      block.ASSOn && detectedHere ? m_detectedExposure : block.strength);
  m_currentCell->setQuickCorrectValue(QuickCorrectAction::Red, block.iDeltaR);
  m_currentCell->setQuickCorrectValue(QuickCorrectAction::Green, block.iDeltaG);
  m_currentCell->setQuickCorrectValue(QuickCorrectAction::Blue, block.iDeltaB);
}

void PageGridView::applyDetection(const QVTLParams *params, const VTLDetector *detector) {
  const QSignalBlocker blocker(this);
  const bool hasBlock = params != nullptr && params->count() > 0;
  if (hasBlock && params->block(0).ASSOn && detector != nullptr && detector->autoStrengthValid &&
      m_currentCell != nullptr) {
    m_currentCell->setQuickCorrectValue(QuickCorrectAction::Exposure, detector->autoStrength);
    // Remembered with its image so that loadParams can show it again.
    m_detectedExposure = detector->autoStrength;
    m_hasDetectedExposure = true;
    m_detectedExposureImage = currentImage();
    return;
  }
  m_hasDetectedExposure = false;
  m_detectedExposureImage.clear();
  // Without a detected value the button goes back to the set strength.
  if (hasBlock && m_currentCell != nullptr)
    m_currentCell->setQuickCorrectValue(QuickCorrectAction::Exposure, params->block(0).strength);
}

void PageGridView::synchronizeShownRegion(QRectF) {
  if (!m_synchronizeViews)
    return;
  SingleImageArea *current = singleViewOf(m_currentCell);
  if (current == nullptr)
    return;
  // Scene regions: each photo has its own crop and turn, so the relative region is taken on the scene.
  const QRectF relative = sceneRegionToRelative(current, current->shownSceneRegion());
  if (relative.isNull())
    return;
  for (PageItemWidget *cell : qAsConst(m_cells)) {
    if (cell == m_currentCell)
      continue;
    SingleImageArea *other = singleViewOf(cell);
    if (other == nullptr)
      return;
    const QRectF scene = relativeRegionToScene(other, relative);
    // The relative region passes through the other photo's scene into its image coordinates, which
    // is the form setShownRegion is given.
    if (!scene.isNull())
      cell->imageArea()->setShownRegion(other->sceneToImage(scene));
  }
  // The split is placed relative to the shown regions, which have just moved, so it has to be
  // copied again after them.
  synchronizeSliderPosition(current->sliderPosition());
}

void PageGridView::synchronizeSliderPosition(double pos) {
  if (m_currentCell == nullptr || !m_synchronizeViews || g_synchronizingSplit)
    return;
  ImageArea *area = m_currentCell->imageArea();
  SingleImageArea *current = singleViewOf(m_currentCell);
  if (current == nullptr || area->displayMode() != AbstractImageArea::DISPLAY_SPLIT)
    return;
  const QRectF region = current->shownSceneRegion();
  // A valid region has a width above zero, which the division below needs.
  if (!region.isValid())
    return;
  // The split as a fraction of the shown width. At 200 in a region starting at 100 and 400 wide, t
  // is 0.25; a region starting at 0 and 800 wide then gets its split at 200.
  const double t = (pos - region.left()) / region.width();
  g_synchronizingSplit = true;
  for (PageItemWidget *cell : qAsConst(m_cells)) {
    if (cell == m_currentCell)
      continue;
    if (SingleImageArea *other = singleViewOf(cell)) {
      const QRectF otherRegion = other->shownSceneRegion();
      other->setSliderPosition(otherRegion.left() + t * otherRegion.width());
    }
  }
  g_synchronizingSplit = false;
}

// Control points follow the state in every cell, the face rectangles in the current cell only.
void PageGridView::setupFaceLayers() {
  AppStateManager *state = AppStateManager::instance();
  for (PageItemWidget *cell : qAsConst(m_cells)) {
    if (state->showControlPoints())
      cell->imageArea()->showSfbFacesLayer();
    else
      cell->imageArea()->hideSfbFacesLayer();
  }
  if (m_currentCell == nullptr)
    return;
  m_currentCell->imageArea()->hideFdFacesLayer();
  if (state->showFaceRects())
    m_currentCell->imageArea()->showFdFacesLayer();
}

void PageGridView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The style sheet's background, which a plain widget subclass does not draw by itself.
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  // A frame would tell nothing on a page with a single cell.
  if (m_currentCell == nullptr || m_cells.size() < 2)
    return;
  ImageArea *area = m_currentCell->imageArea();
  QPen pen(kCurrentFrame, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The area lies inside its cell, so its corner is mapped to the grid's coordinates. Child
  // widgets paint over the grid, so the frame shows only where they leave it uncovered, such as
  // the gap between cells.
  painter.drawRect(QRect(area->mapTo(this, QPoint(0, 0)), area->size()));
}
