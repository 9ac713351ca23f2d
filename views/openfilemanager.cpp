/*
 * Holds the open photos in one ordered list with a current index, where -1 means none. Pages are
 * not stored but worked out from that index and the page size. The select methods compute a target
 * and hand it to setCurrentFileIndex, which limits it and sends the signals, while closing sets
 * the index itself. After photos are added or closed, each one's own index is rewritten to match
 * its position.
 */
#include "views/openfilemanager.h"

#include <algorithm>

#include <QFileInfo>
#include <QSet>

#include "app/environment/environment.h"
#include "model/document/vtlimagestate.h"
#include "presets/preset.h"

// The page size is a divisor throughout, so it is held at 1 or more here and in setPageSize.
OpenFileManager::OpenFileManager(QObject *parent, int pageSize)
    : QObject(parent), m_pageSize(std::max(1, pageSize)) {}

QStringList OpenFileManager::openableFiles(const QStringList &paths) {
  QStringList kept;
  for (const QString &path : paths)
    if (Environment::isOpenableFormat(QFileInfo(path).suffix()))
      kept.append(path);
  return kept;
}

QStringList OpenFileManager::openPaths() const {
  QStringList paths;
  for (const SharedVtlImage &image : m_images)
    paths.append(image->filePath());
  return paths;
}

// Skips paths that are already open or repeated in the request, comparing them as written. If none
// is left, the list and the selection stay as they are and no signal goes out.
void OpenFileManager::openFiles(const QStringList &paths, bool select, int) {
  const QStringList open = openPaths();
  QList<SharedVtlImage> added;
  QSet<QString> seen;
  for (const QString &path : paths) {
    if (open.contains(path) || seen.contains(path))
      continue;
    seen.insert(path);
    SharedVtlImage image = makeSharedVtlImage(new VtlImage(path));
    if (m_currentPreset)
      image->setPreset(m_currentPreset, QStringLiteral("open"), NO_UNDO);
    added.append(image);
  }
  if (!added.isEmpty())
    addImages(added, select);
}

void OpenFileManager::addImages(const QList<SharedVtlImage> &images, bool select) {
  if (images.isEmpty())
    return;
  // Kept to tell whether an addition without selection reaches the visible page: with pages of 4
  // and 6 photos open, 3 more fill the second page from 2 photos to 4.
  const QList<SharedVtlImage> pageBefore = pageImages();
  const int firstNew = m_images.size();
  m_images.append(images);
  for (int i = 0; i < m_images.size(); ++i)
    m_images[i]->setIndex(i);
  emitListChanged(true);
  if (select) {
    setCurrentFileIndex(firstNew);
  } else if (pageImages() != pageBefore) {
    emit currentPageChanged(pageImages());
  }
}

void OpenFileManager::setOpenFiles(const QStringList &paths) {
  if (paths == openPaths())
    return;
  m_images.clear();
  // With a current index of 0 left in place, selecting the first new photo would count as no
  // change and return early.
  m_currentIndex = -1;
  emitListChanged(false);
  openFiles(paths, true, 0);
}

void OpenFileManager::emitListChanged(bool append) {
  emit openImagesChanged(m_images);
  emit openFilesChanged(openPaths(), append);
}

void OpenFileManager::closeCurrent() {
  if (m_currentIndex < 0 || m_currentIndex >= m_images.size())
    return;
  closeImages({m_images.at(m_currentIndex)});
}

void OpenFileManager::closeAll() {
  if (m_images.isEmpty())
    return;
  // Sent while currentImage() still returns the photo, so that listeners can finish with it before
  // the list is emptied.
  emit currentFileWillChange();
  m_images.clear();
  m_currentIndex = -1;
  emitListChanged(false);
  emit currentPageChanged({});
  emit currentFileIndexChanged(-1, 0, 0);
}

void OpenFileManager::closeImages(const QList<SharedVtlImage> &images) {
  const SharedVtlImage previous = currentImage();
  QList<SharedVtlImage> kept;
  for (const SharedVtlImage &image : m_images)
    if (!images.contains(image))
      kept.append(image);
  if (kept.size() == m_images.size())
    return;
  const bool currentCloses = previous && !kept.contains(previous);
  if (currentCloses)
    emit currentFileWillChange();
  const int oldIndex = m_currentIndex;
  m_images = kept;
  for (int i = 0; i < m_images.size(); ++i)
    m_images[i]->setIndex(i);
  // A current photo that stays is found again by identity: closing photo 0 moves the current index
  // from 3 to 2. If it closes, the old position passes to its successor, or to the new last photo:
  // closing the last of 5 gives min(4, 3) = 3.
  if (previous && !currentCloses)
    m_currentIndex = m_images.indexOf(previous);
  else
    m_currentIndex = m_images.isEmpty() ? -1 : std::min(std::max(oldIndex, 0), int(m_images.size()) - 1);
  emitListChanged(false);
  emit currentPageChanged(pageImages());
  // Sent even when the current photo stays open, because its index may have moved.
  emit currentFileIndexChanged(m_currentIndex, pageOf(m_currentIndex),
                               std::max(m_currentIndex, 0) % m_pageSize);
}

SharedVtlImage OpenFileManager::currentImage() const {
  if (m_currentIndex < 0 || m_currentIndex >= m_images.size())
    return {};
  return m_images.at(m_currentIndex);
}

// With pages of 4, index 6 is on page 1 at position 2. No current photo counts as page 0, so the
// first page is then the visible one.
int OpenFileManager::pageOf(int index) const {
  return std::max(index, 0) / m_pageSize;
}

QList<SharedVtlImage> OpenFileManager::pageImages() const {
  if (m_images.isEmpty())
    return {};
  const int page = pageOf(m_currentIndex);
  const int first = page * m_pageSize;
  // The last page may be short: of 10 photos in pages of 4, page 2 runs from 8 to min(9, 11) = 9.
  const int last = std::min(int(m_images.size()) - 1, (page + 1) * m_pageSize - 1);
  return m_images.mid(first, last - first + 1);
}

QList<SharedVtlImage> OpenFileManager::rawImages() const {
  QList<SharedVtlImage> raws;
  for (const SharedVtlImage &image : m_images)
    if (Environment::isRawExtension(QFileInfo(image->filePath()).suffix()))
      raws.append(image);
  return raws;
}

// The range excludes its end: 8 to 14 with 10 photos open gives photos 8 and 9.
QList<SharedVtlImage> OpenFileManager::filmstripImages() const {
  const int first = std::max(0, m_filmstripFirst);
  const int last = std::min(int(m_images.size()), m_filmstripLast);
  return first < last ? m_images.mid(first, last - first) : QList<SharedVtlImage>();
}

// Stored as given and limited at each read, because the list can grow or shrink afterwards.
void OpenFileManager::setFilmstripRange(int first, int last) {
  m_filmstripFirst = first;
  m_filmstripLast = last;
  const QList<SharedVtlImage> visible = filmstripImages();
  if (!visible.isEmpty())
    emit requestPreloadImages(visible);
}

void OpenFileManager::setPageSize(int pageSize) {
  m_pageSize = std::max(1, pageSize);
}

void OpenFileManager::setCurrentFileIndex(int index) {
  if (index == m_currentIndex || m_images.isEmpty())
    return;
  emit currentFileWillChange();
  // Having no current photo gives -1, which matches no page, so the first selection announces its
  // page even when that is page 0.
  const int oldPage = m_currentIndex < 0 ? -1 : pageOf(m_currentIndex);
  m_currentIndex = index < 0 ? -1 : std::min(index, int(m_images.size()) - 1);
  if (m_currentIndex < 0 || pageOf(m_currentIndex) != oldPage)
    emit currentPageChanged(pageImages());
  emit currentFileIndexChanged(m_currentIndex, pageOf(m_currentIndex),
                               std::max(m_currentIndex, 0) % m_pageSize);
}

void OpenFileManager::selectNextFile() {
  if (m_images.isEmpty())
    return;
  const int index = (m_currentIndex + 1) % m_images.size();
  setCurrentFileIndex(index);
  // Sent even when the index did not move, as with a single open photo.
  emit nextFileSelected(index);
}

void OpenFileManager::selectPreviousFile() {
  if (m_images.isEmpty())
    return;
  const int count = m_images.size();
  // Adding count keeps the dividend from going negative at the first photo: with 10 open, (0 + 10
  // - 1) % 10 = 9.
  const int index = (m_currentIndex + count - 1) % count;
  setCurrentFileIndex(index);
  emit previousFileSelected(index);
}

void OpenFileManager::selectNextPage() {
  if (m_images.isEmpty())
    return;
  const int lastPage = (m_images.size() - 1) / m_pageSize;
  // Goes to the first photo of the next page and wraps: with 10 photos in pages of 4, page 2 leads
  // to 3 % 3 = 0.
  setCurrentFileIndex(((pageOf(m_currentIndex) + 1) % (lastPage + 1)) * m_pageSize);
}

void OpenFileManager::selectPreviousPage() {
  if (m_images.isEmpty())
    return;
  const int lastPage = (m_images.size() - 1) / m_pageSize;
  const int page = pageOf(m_currentIndex);
  const int target = page == 0 ? lastPage : page - 1;
  // Lands on the last photo of the target page, so stepping back continues in order: page 2 leads
  // to photo 7, and page 0 wraps to min(9, 11) = 9.
  setCurrentFileIndex(std::max(0, std::min(int(m_images.size()) - 1, (target + 1) * m_pageSize - 1)));
}

void OpenFileManager::selectFirstFile() {
  setCurrentFileIndex(0);
}

void OpenFileManager::selectLastFile() {
  setCurrentFileIndex(m_images.size() - 1);
}

void OpenFileManager::selectLastPage() {
  if (m_images.isEmpty()) {
    setCurrentFileIndex(0);
    return;
  }
  // Chooses the first photo of the last page, not the last photo: 9 / 4 * 4 = 8 for 10 photos.
  setCurrentFileIndex(((m_images.size() - 1) / m_pageSize) * m_pageSize);
}

void OpenFileManager::selectFileByIndexOnCurrentPage(int idxOnPage) {
  // A position past the end falls back to the last photo: position 3 on page 2 asks for 11 and
  // gets 9 of 10.
  setCurrentFileIndex(pageOf(m_currentIndex) * m_pageSize + idxOnPage);
}

void OpenFileManager::synchronizeCurrentPresetForward() {
  const SharedVtlImage current = currentImage();
  if (!current)
    return;
  // Reaches all later photos in the list, not just those on the current page; earlier ones keep
  // their preset.
  for (int i = m_currentIndex + 1; i < m_images.size(); ++i)
    m_images[i]->setPreset(current->preset(), QStringLiteral("sync"), NEW_STEP);
}

void OpenFileManager::synchronizeCurrentRawSettingsForward() {
  const SharedVtlImage current = currentImage();
  if (!current || !current->rawParams())
    return;
  // Each photo gets its own parameter object, so replacing or editing one photo's object leaves
  // the others' in place.
  for (int i = m_currentIndex + 1; i < m_images.size(); ++i)
    m_images[i]->setCorrectionParamsRaw(QSharedPointer<VTLRAWParams>::create(*current->rawParams()));
}
