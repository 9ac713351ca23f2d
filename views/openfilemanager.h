/*
 * Keeps one list of images with a current index, a page size and a film strip range, and offers
 * calls and slots to change them. Its signals carry the file paths, the index with its page
 * position, or the images concerned. Page and film strip are separate windows onto the same list:
 * one is described by a size, the other by two indices.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

#include "model/document/vtlimage.h"

class Preset;

// The list of open photos, the current photo and the page it is on.
class OpenFileManager : public QObject {
  Q_OBJECT

public:
  OpenFileManager(QObject *parent, int pageSize);

  // The paths, in order, whose suffix is an openable format.
  static QStringList openableFiles(const QStringList &paths);

  void openFiles(const QStringList &paths, bool select, int value);
  void addImages(const QList<SharedVtlImage> &images, bool select);
  void setOpenFiles(const QStringList &paths);
  // Stores the pointer and emits no signal, so listeners are not told of a new preset.
  void setCurrentPreset(const QSharedPointer<Preset> &preset) { m_currentPreset = preset; }
  QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }

  void closeCurrent();
  void closeAll();
  void closeImages(const QList<SharedVtlImage> &images);

  int currentFileIndex() const { return m_currentIndex; }
  SharedVtlImage currentImage() const;
  // QList shares its data until one side changes, so this copy is cheap and editing it leaves the
  // manager's list alone.
  QList<SharedVtlImage> openImages() const { return m_images; }
  QList<SharedVtlImage> pageImages() const;
  QList<SharedVtlImage> rawImages() const;
  // The film strip's visible photos: from its first visible index up to, not including, the last.
  QList<SharedVtlImage> filmstripImages() const;
  void setFilmstripRange(int first, int last);
  int pageSize() const { return m_pageSize; }

public slots:
  void setPageSize(int pageSize);
  void setCurrentFileIndex(int index);
  void selectNextFile();
  void selectPreviousFile();
  void selectNextPage();
  void selectPreviousPage();
  void selectFirstFile();
  void selectLastFile();
  void selectLastPage();
  void selectFileByIndexOnCurrentPage(int idxOnPage);
  void synchronizeCurrentPresetForward();
  void synchronizeCurrentRawSettingsForward();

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
  QStringList openPaths() const;
  void emitListChanged(bool append);

  QList<SharedVtlImage> m_images;
  QSharedPointer<Preset> m_currentPreset;
  int m_pageSize = 1;
  // -1 is no list position, so callers of currentFileIndex() must check for it before indexing.
  int m_currentIndex = -1;
  // Equal bounds make an empty range, because the last index is exclusive.
  int m_filmstripFirst = 0;
  int m_filmstripLast = 0;
};
