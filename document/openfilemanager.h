#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>
#include <QStringList>

#include "document/vtlimage.h"

class Preset;

// The list of open photos, the current photo and the page it is on, and the navigation among them.
// GUI thread only.
class OpenFileManager : public QObject {
  Q_OBJECT

public:
  OpenFileManager(QObject *parent, int pageSize);

  // The paths, in order, whose suffix is an openable format.
  static QStringList openableFiles(const QStringList &paths);
  // The absolute paths of the plain files of a folder, by name ignoring case.
  static QStringList listDirFiles(const QString &dir);
  // JPEG and TIFF files by their content, everything else by its suffix.
  static bool isAcceptedFile(const QString &path);

  // `forceAnalysis` becomes the one-shot analysis request of every new image's detector.
  void openFiles(const QStringList &paths, bool select, bool forceAnalysis);
  void addImages(const QList<SharedVtlImage> &images, bool select);
  void setOpenFiles(const QStringList &paths);
  void setCurrentPreset(const QSharedPointer<Preset> &preset) { m_currentPreset = preset; }
  QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }

  void closeCurrent();
  void closeAll();
  void closeImages(const QList<SharedVtlImage> &images);

  int currentFileIndex() const { return m_currentIndex; }
  SharedVtlImage currentImage() const;
  QList<SharedVtlImage> openImages() const { return m_images; }
  QStringList openFilePaths() const;
  QList<SharedVtlImage> pageImages() const;
  QList<SharedVtlImage> rawImages() const;
  // The film strip's visible photos: from its first visible index up to, not including, the last.
  QList<SharedVtlImage> filmstripImages() const;
  int pageSize() const { return m_pageSize; }
  // The average of the background colours the analysis found, packed 0xRRGGBB; 0 when none did.
  int averageBackgroundRgb() const;

  // The background colour the open photos were last synchronised to, read back by the window when it
  // synchronises again.
  bool backgroundSynchronized() const { return m_bgSynchronized; }
  int synchronizedBackgroundRgb() const { return m_bgRgb; }

public slots:
  void setPageSize(int pageSize);
  void setCurrentFileIndex(int index);
  void setFilmstripVisibleRange(int indexLeft, int indexRight);
  void synchronizeCurrentPresetForward();
  void synchronizeCurrentRawSettingsForward();
  void synchronizePostprocessingBG(bool bDoBG, int rgb, QList<SharedVtlImage> images);
  void selectNextFile();
  void selectPreviousFile();
  void selectFirstFile();
  void selectLastFile();
  void selectNextPage();
  void selectPreviousPage();
  void selectFirstPage();
  void selectLastPage();
  void selectFileByIndexOnCurrentPage(int index);

signals:
  void currentFileWillChange();
  void openFilesChanged(QStringList files, bool bAppend);
  void currentFileIndexChanged(int index, int pageNumber, int idxOnPage);
  void currentPageChanged(QList<SharedVtlImage> images);
  void requestPreloadImages(QList<SharedVtlImage> images);
  void openImagesChanged(QList<SharedVtlImage> images);
  void nextFileSelected(int index);
  void previousFileSelected(int index);

private:
  int pageOf(int index) const;
  int indexOnPage(int index) const;
  int currentPage() const;
  int clampedIndex(int index) const;
  // Tells the photos when they become and stop being the one edited, then announces the index.
  void announceCurrentIndex();
  void requestFileIndex(int index);
  static void removeThumbnail(const SharedVtlImage &image);

  QList<SharedVtlImage> m_images;
  QSharedPointer<Preset> m_currentPreset;
  // The photo last told it is edited.
  QWeakPointer<VtlImage> m_edited;
  int m_pageSize = 1;
  int m_currentIndex = -1;
  int m_filmstripFirst = -1;
  int m_filmstripLast = -1;
  bool m_bgSynchronized = false;
  int m_bgRgb = 0;
};
