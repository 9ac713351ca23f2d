#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "document/vtlimage.h"
#include "views/imagearea.h"
#include "views/quickcorrectaction.h"
#include "widgets/vtlparamsfill.h"

class PageItemWidget;
class QGridLayout;
class SingleImageArea;

// The photos of the current page, one cell each in a grid. The current cell's image area is the one
// the window, the navigator and the panels work on; with zoom lock its region and split are copied to
// the other cells. Fills and shows the quick-correct colour values of the current cell.
class PageGridView : public QWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit PageGridView(QWidget *parent = nullptr);
  ~PageGridView() override;

  void setGridSize(int columns, int rows, ImageArea::ViewMode viewMode);
  void setActiveCell(int idxOnPage, bool suppressOldArea);
  PageItemWidget *currentCell() const { return m_currentCell; }
  QList<ImageArea *> imageAreas() const;
  QList<PageItemWidget *> cells() const { return m_cells; }
  QList<SharedVtlImage> images() const { return m_images; }
  void setCurrentViewMode(ImageArea::ViewMode mode);
  void setZoomMode(AbstractImageArea::ZoomMode mode);
  void setSynchronizeViews(bool synchronize) { m_synchronizeViews = synchronize; }
  bool synchronizeViews() const { return m_synchronizeViews; }
  void setQuickCorrectButtonsVisible(bool visible, bool keepSpaceWhenHidden);
  void setCurrentQuickCorrectValue(QuickCorrectAction type, int value);
  void clearImages();

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  void applyDetection(const QVTLParams *params, const VTLDetector *detector) override;

signals:
  void changed(bool moving);
  void quickCorrectChanged(QuickCorrectAction action, Qt::MouseButton buttonClicked,
                           Qt::KeyboardModifiers modifiersHeld);
  void requestCurrentImageChange(int idxOnPage, SharedVtlImage image);
  void activeImageAreaChanged(int idxOnPage, ImageArea *newArea, ImageArea *oldArea);

public slots:
  void displayImages(QList<SharedVtlImage> images, int nrColumns, int nrRows,
                     ImageArea::ViewMode viewMode = ImageArea::SINGLE_VIEW);
  void setCurrentImage(SharedVtlImage image);
  void imageAreaSelected(SingleImageArea *selection);
  void currentFileIndexChanged(int index, int pageNumber, int idxOnPage);
  void setupFaceLayers();

private slots:
  void synchronizeShownRegion(QRectF shownRegion);
  void synchronizeSliderPosition(double pos);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void connectHostedView(PageItemWidget *cell);
  void connectCurrentSplit();
  void cellQuickCorrect(PageItemWidget *cell, int index, QuickCorrectAction action, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers);
  VtlImage *currentImage() const;

  QGridLayout *m_layout;
  QList<PageItemWidget *> m_cells;
  PageItemWidget *m_currentCell = nullptr;
  int m_columns = 0;
  int m_rows = 0;
  int m_detectedExposure = 0;
  bool m_hasDetectedExposure = false;
  // The photo the detected exposure belongs to; it is shown for no other.
  QPointer<VtlImage> m_detectedExposureImage;
  bool m_synchronizeViews = false;
  QList<SharedVtlImage> m_images;
  QList<QMetaObject::Connection> m_imageConnections;
  QHash<PageItemWidget *, QList<QMetaObject::Connection>> m_hostedViewConnections;
  QList<QMetaObject::Connection> m_currentConnections;
  QMetaObject::Connection m_currentSplitConnection;
  QMetaObject::Connection m_pendingQuickCorrect;
};
