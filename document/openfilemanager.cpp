/*
 * Keeps the ordered list of open photos and the index of the current one, and derives pages from
 * that index and the page size. Paths are filtered and deduplicated, wrapped in images with a
 * detector and, if set, the current preset, then appended by addImages. Navigation computes a
 * target index and hands it through a short timer to setCurrentFileIndex, which clamps it;
 * announceCurrentIndex then moves the edited flag and emits the index. Closing photos renumbers
 * the rest, because an image's own index must match its list position. A current index of -1 means
 * that no photo is current.
 */
#include "document/openfilemanager.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPixmapCache>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "document/detectorrecords.h"
#include "document/photofilekey.h"
#include "document/qvtlplatform.h"
#include "document/vtlimagestate.h"
#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"

// The page size is kept at 1 or more because the page arithmetic divides by it.
OpenFileManager::OpenFileManager(QObject *parent, int pageSize)
    : QObject(parent), m_pageSize(std::max(1, pageSize)) {}

QStringList OpenFileManager::openableFiles(const QStringList &paths) {
  QStringList kept;
  for (const QString &path : paths)
    if (Environment::isOpenableFormat(QFileInfo(path).suffix()))
      kept.append(path);
  return kept;
}

QStringList OpenFileManager::listDirFiles(const QString &dir) {
  const QDir folder(dir);
  QStringList paths;
  for (const QString &name : folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
    paths.append(folder.absoluteFilePath(name));
  return paths;
}

bool OpenFileManager::isAcceptedFile(const QString &path) {
  // MatchContent ignores the file name, so a JPEG with a missing or foreign suffix is still
  // accepted.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
  if (type.inherits(QStringLiteral("image/jpeg")) || type.inherits(QStringLiteral("image/tiff")))
    return true;
  return !openableFiles({path}).isEmpty();
}

QStringList OpenFileManager::openFilePaths() const {
  QStringList paths;
  for (const SharedVtlImage &image : m_images)
    paths.append(image->filePath());
  return paths;
}

void OpenFileManager::openFiles(const QStringList &paths, bool select, bool forceAnalysis) {
  QList<SharedVtlImage> added;
  // A file opens once, however it is spelt: two documents of one file would share a thumbnail key, and
  // correcting both in place would correct it twice.
  QSet<QString> seen;
  for (const SharedVtlImage &image : m_images)
    seen.insert(photoFileKey(image->filePath()));
  for (const QString &path : paths) {
    const QString key = photoFileKey(path);
    if (seen.contains(key) || !isAcceptedFile(path))
      continue;
    seen.insert(key);
    SharedVtlImage image = makeSharedVtlImage(new VtlImage(path));
    // The image must live in the manager's thread. Qt lets an object be moved only from the thread
    // it lives in, so this happens here, right after its creation.
    if (image->thread() != thread())
      image->moveToThread(thread());
    if (m_currentPreset)
      image->setPreset(m_currentPreset, QString(), NO_UNDO);
    VTLDetector *detector = newDetector();
    detector->forceAnalysis = forceAnalysis;
    image->setDetector(detector);
    added.append(image);
  }
  addImages(added, select);
}

void OpenFileManager::addImages(const QList<SharedVtlImage> &images, bool select) {
  // With nothing to add the target stays the current index, so the selection at the end does
  // nothing. Otherwise it is the first added photo, whose position is the old list size.
  int toSelect = m_currentIndex;
  const QList<SharedVtlImage> pageBefore = pageImages();
  if (!images.isEmpty()) {
    toSelect = m_images.size();
    QStringList addedPaths;
    for (const SharedVtlImage &image : images) {
      // The size before the append is the position the photo is about to take.
      image->setIndex(m_images.size());
      m_images.append(image);
      if (image && !image->filePath().isEmpty())
        addedPaths.append(image->filePath());
    }
    emit openImagesChanged(m_images);
    emit openFilesChanged(addedPaths, true);
    const QList<SharedVtlImage> pageAfter = pageImages();
    // Adding photos changes the page only if it had room. With 3 photos and a page size of 8 the
    // page grows; a full first page stays the same and no signal is sent.
    if (pageAfter != pageBefore)
      emit currentPageChanged(pageAfter);
  }
  if (select && toSelect != m_currentIndex)
    setCurrentFileIndex(toSelect);
}

void OpenFileManager::setOpenFiles(const QStringList &paths) {
  if (!m_images.isEmpty() && paths == openFilePaths())
    return;
  m_images.clear();
  // Without this reset, an old index of 0 would equal the index of the first new photo, and its
  // selection would be skipped as no change.
  m_currentIndex = -1;
  openFiles(paths, true, false);
}

void OpenFileManager::removeThumbnail(const SharedVtlImage &image) {
  // Qt 5.8.0 to 5.9.1 could not remove pixmap cache entries safely; Debian's 5.15 always can.
  const QStringList parts = QString::fromLatin1(qVersion()).split(QLatin1Char('.'));
  if (parts.size() == 3) {
    // Packs the version into one number: 5.9.1 becomes 591 and is in the range, 5.15.2 becomes 500
    // + 150 + 2 = 652 and is above it.
    const int version = parts[0].toInt() * 100 + parts[1].toInt() * 10 + parts[2].toInt();
    if (version >= 580 && version <= 591)
      return;
  }
  QPixmapCache::remove(QDir::toNativeSeparators(image->filePath()));
}

void OpenFileManager::closeCurrent() {
  const SharedVtlImage current = currentImage();
  if (!current)
    return;
  // Sent while the outgoing photo is still in the list and current, so that slots can still reach
  // it through currentImage.
  emit currentFileWillChange();
  removeThumbnail(current);
  m_images.removeAt(m_currentIndex);
  // Only the photos behind the closed one have moved, each by one place.
  for (int i = m_currentIndex; i < m_images.size(); ++i)
    m_images[i]->setIndex(i);
  emit openImagesChanged(m_images);
  emit openFilesChanged(openFilePaths(), false);
  // The next photo slides into the freed place. Closing index 2 of 3 leaves two photos and gives
  // index 1; closing the only photo gives -1.
  m_currentIndex = clampedIndex(m_currentIndex);
  emit currentPageChanged(pageImages());
  // Called directly because the index may have kept its number while the photo behind it changed;
  // setCurrentFileIndex would return early.
  announceCurrentIndex();
}

void OpenFileManager::closeAll() {
  closeImages(m_images);
  m_bgSynchronized = false;
  m_bgRgb = 0;
}

void OpenFileManager::closeImages(const QList<SharedVtlImage> &images) {
  if (images.isEmpty())
    return;
  emit currentFileWillChange();
  // This strong reference keeps the current photo alive through the removal, so that it can be
  // looked up in the shortened list.
  const SharedVtlImage previous = currentImage();
  const int sizeBefore = m_images.size();
  const QList<SharedVtlImage> pageBefore = pageImages();
  for (const SharedVtlImage &image : images) {
    if (m_images.removeOne(image))
      removeThumbnail(image);
  }
  if (m_images.size() == sizeBefore)
    return;
  for (int i = 0; i < m_images.size(); ++i)
    m_images[i]->setIndex(i);
  emit openImagesChanged(m_images);
  emit openFilesChanged(openFilePaths(), false);
  if (previous && m_images.contains(previous)) {
    // The surviving photo stays current under its new number: if index 3 is current and index 0 is
    // closed, it becomes index 2.
    setCurrentFileIndex(m_images.indexOf(previous));
    return;
  }
  m_currentIndex = clampedIndex(m_currentIndex);
  const QList<SharedVtlImage> pageAfter = pageImages();
  if (pageAfter != pageBefore)
    emit currentPageChanged(pageAfter);
  announceCurrentIndex();
}

SharedVtlImage OpenFileManager::currentImage() const {
  // The upper bound matters while closeCurrent emits its list signals: after the last photo is
  // removed, the index points one past the end until it is clamped.
  if (m_currentIndex < 0 || m_currentIndex >= m_images.size())
    return {};
  return m_images.at(m_currentIndex);
}

int OpenFileManager::pageOf(int index) const {
  // Rounds down rather than towards zero, so that no current photo gives page -1: -1 / 8 is
  // -0.125, which floor turns into -1, while integer division would give 0.
  return static_cast<int>(std::floor(static_cast<double>(index) / m_pageSize));
}

int OpenFileManager::indexOnPage(int index) const {
  return index % m_pageSize;
}

int OpenFileManager::currentPage() const {
  // Without a current photo the first page counts as current, so pageImages still has photos to
  // show.
  return pageOf(std::max(m_currentIndex, 0));
}

int OpenFileManager::clampedIndex(int index) const {
  // Too large an index becomes the last one, and a negative index or an empty list gives -1: with
  // 5 photos, 7 becomes 4.
  const int clamped = std::min(index, int(m_images.size()) - 1);
  return clamped < 0 ? -1 : clamped;
}

void OpenFileManager::announceCurrentIndex() {
  // Only the current photo keeps buffers for its next slider step: a photo left behind, or closed,
  // lets them go, so that they do not add up over a session.
  const SharedVtlImage current = currentImage();
  // The weak pointer does not keep a closed photo alive; if the photo is already gone this is null
  // and there is nothing to tell it.
  const SharedVtlImage edited = m_edited.toStrongRef();
  if (edited != current) {
    if (edited)
      edited->setEdited(false);
    if (current)
      current->setEdited(true);
    m_edited = current;
  }
  emit currentFileIndexChanged(m_currentIndex, pageOf(m_currentIndex), indexOnPage(m_currentIndex));
}

QList<SharedVtlImage> OpenFileManager::pageImages() const {
  if (m_images.isEmpty())
    return {};
  const int last = int(m_images.size()) - 1;
  const int page = currentPage();
  // Both ends are inclusive and limited to the list. With 20 photos, a page size of 8 and current
  // index 18, the page is 2, and the photos are 16 to 19 instead of 16 to 23.
  const int first = std::max(0, std::min(last, page * m_pageSize));
  const int end = std::min(last, (page + 1) * m_pageSize - 1);
  return first <= end ? m_images.mid(first, end - first + 1) : QList<SharedVtlImage>();
}

QList<SharedVtlImage> OpenFileManager::rawImages() const {
  QList<SharedVtlImage> raws;
  for (const SharedVtlImage &image : m_images)
    if (Environment::isRawExtension(QFileInfo(image->filePath()).suffix()))
      raws.append(image);
  return raws;
}

QList<SharedVtlImage> OpenFileManager::filmstripImages() const {
  QList<SharedVtlImage> shown;
  if (m_images.isEmpty() || m_filmstripFirst == m_filmstripLast)
    return shown;
  for (int i = m_filmstripFirst; i < m_filmstripLast; ++i)
    if (i >= 0 && i < m_images.size())
      shown.append(m_images.at(i));
  return shown;
}

void OpenFileManager::setFilmstripVisibleRange(int indexLeft, int indexRight) {
  m_filmstripFirst = indexLeft;
  m_filmstripLast = std::max(indexLeft, std::min(indexRight, int(m_images.size()) - 1));
  const QList<SharedVtlImage> visible = filmstripImages();
  if (!visible.isEmpty())
    emit requestPreloadImages(visible);
}

void OpenFileManager::setPageSize(int pageSize) {
  pageSize = std::max(1, pageSize);
  if (pageSize == m_pageSize)
    return;
  // The index stays, but its page can change: index 9 is on page 1 with a page size of 8 and on
  // page 2 with 4. Hence both the page and the index are announced again.
  m_pageSize = pageSize;
  emit currentPageChanged(pageImages());
  announceCurrentIndex();
}

void OpenFileManager::setCurrentFileIndex(int index) {
  if (index == m_currentIndex || m_images.isEmpty())
    return;
  // Must come before the index moves, so that slots still find the outgoing photo as the current
  // one.
  emit currentFileWillChange();
  const int pageBefore = currentPage();
  m_currentIndex = clampedIndex(index);
  // The page signal precedes the index signal, so a view can fill the page before it marks a photo
  // on it.
  if (currentPage() != pageBefore)
    emit currentPageChanged(pageImages());
  announceCurrentIndex();
}

void OpenFileManager::requestFileIndex(int index) {
  if (m_images.size() <= 1 || index == m_currentIndex)
    return;
  // Bound to the manager: a pending step dies with it.
  QTimer::singleShot(100, this, [this, index] { setCurrentFileIndex(index); });
}

void OpenFileManager::selectNextFile() {
  if (m_images.isEmpty())
    return;
  // Wraps from the last photo to the first, and from -1 to 0. The signal below goes out before the
  // current index changes, and also for a single photo, where no step is requested.
  const int index = (m_currentIndex + 1) % m_images.size();
  requestFileIndex(index);
  emit nextFileSelected(index);
}

void OpenFileManager::selectPreviousFile() {
  if (m_images.isEmpty())
    return;
  const int count = m_images.size();
  // Adding the count keeps the remainder from going negative: from index 0 of 5, (0 + 5 - 1) % 5
  // is 4.
  const int index = (m_currentIndex + count - 1) % count;
  requestFileIndex(index);
  emit previousFileSelected(index);
}

void OpenFileManager::selectFirstFile() {
  requestFileIndex(0);
}

void OpenFileManager::selectLastFile() {
  requestFileIndex(m_images.size() - 1);
}

void OpenFileManager::selectNextPage() {
  if (m_images.isEmpty())
    return;
  const int lastPage = (m_images.size() - 1) / m_pageSize;
  // Goes to the first photo of the next page and wraps. With 20 photos and a page size of 8 the
  // last page is 2, and from there (3 % 3) * 8 gives index 0.
  requestFileIndex(((currentPage() + 1) % (lastPage + 1)) * m_pageSize);
}

void OpenFileManager::selectPreviousPage() {
  if (m_images.isEmpty())
    return;
  const int lastPage = (m_images.size() - 1) / m_pageSize;
  const int page = currentPage();
  const int target = page == 0 ? lastPage : page - 1;
  // Lands on the last photo of the target page. With 20 photos and a page size of 8, page 2 leads
  // to index 15, and page 0 wraps to page 2, where 23 is cut to 19.
  requestFileIndex(std::max(0, std::min(int(m_images.size()) - 1, (target + 1) * m_pageSize - 1)));
}

void OpenFileManager::selectFirstPage() {
  requestFileIndex(0);
}

void OpenFileManager::selectLastPage() {
  if (m_images.isEmpty()) {
    requestFileIndex(0);
    return;
  }
  // The integer division finds the start of the last page: for 20 photos and a page size of 8, 19
  // / 8 is 2, so index 16.
  requestFileIndex(((m_images.size() - 1) / m_pageSize) * m_pageSize);
}

void OpenFileManager::selectFileByIndexOnCurrentPage(int index) {
  requestFileIndex(index + currentPage() * m_pageSize);
}

void OpenFileManager::synchronizeCurrentPresetForward() {
  const SharedVtlImage current = currentImage();
  if (!current)
    return;
  for (int i = m_currentIndex + 1; i < m_images.size(); ++i)
    m_images[i]->setPreset(current->preset(), QStringLiteral("sync"), NEW_STEP);
}

void OpenFileManager::synchronizeCurrentRawSettingsForward() {
  const SharedVtlImage current = currentImage();
  if (!current || !current->rawParams())
    return;
  // Each photo gets its own VTLRAWParams object, so that the photos do not share one through the
  // pointer.
  for (int i = m_currentIndex + 1; i < m_images.size(); ++i)
    m_images[i]->setCorrectionParamsRaw(QSharedPointer<VTLRAWParams>::create(*current->rawParams()));
}

int OpenFileManager::averageBackgroundRgb() const {
  double sums[3] = {0.0, 0.0, 0.0};
  int count = 0;
  for (const SharedVtlImage &image : m_images) {
    int rgb = 0;
    if (!image->backgroundRgb(&rgb))
      continue;
    // The channels are averaged apart so that none carries into its neighbour: 0x102030 and
    // 0x203040 give 0x182838. Photos without a found background are left out of the count.
    for (int channel = 0; channel < 3; ++channel)
      sums[channel] += (rgb >> (8 * channel)) & 0xFF;
    ++count;
  }
  if (count == 0)
    return 0;
  int packed = 0;
  for (int channel = 0; channel < 3; ++channel)
    packed |= (static_cast<int>(sums[channel] / count) & 0xFF) << (8 * channel);
  return packed;
}

void OpenFileManager::synchronizePostprocessingBG(bool bDoBG, int rgb, QList<SharedVtlImage> images) {
  // An empty list stands for the open photos: the current page first, then the film strip, then
  // the rest. The contains check keeps a photo from getting a second undo step.
  if (images.isEmpty()) {
    images = pageImages();
    for (const QList<SharedVtlImage> &more : {filmstripImages(), m_images})
      for (const SharedVtlImage &image : more)
        if (!images.contains(image))
          images.append(image);
  }
  for (const SharedVtlImage &image : images) {
    if (!image || !image->preset() || image->preset()->params() == nullptr)
      continue;
    // Works on a copy, so the change reaches the photo only through setCorrectionParamsGF, as a
    // step of its own.
    QVTLParams params(*image->preset()->params());
    params.block(0).bBackground = bDoBG;
    // Switching the background off leaves the stored colour and the remembered synchronised colour
    // as they were.
    if (bDoBG) {
      params.block(0).colorBackground = static_cast<std::uint32_t>(rgb);
      m_bgSynchronized = true;
      m_bgRgb = rgb;
    }
    image->setCorrectionParamsGF(params, QStringLiteral("settings"), NEW_STEP);
  }
}
