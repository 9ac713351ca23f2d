/*
 * Keeps a two-level tree of look groups and looks and fills it with thumbnails of the current
 * photo. setThumbnailImage blanks the rows and starts a fresh renderer; when that renderer has its
 * photo, imageLoaded puts the plain photo on the looks of the open groups and returns their render
 * requests, while a group opened later sends its own through groupStatusChanged. Results come back
 * through setThumbnailAsync, matched to rows by look id. m_groups and the top-level rows must stay
 * in the same order, since a group's row number doubles as its position in that list.
 */
#include "browsers/looks/looksmodel.h"

#include "document/thumbnailprocessor.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"

namespace {

QStandardItem *makeItem(const QString &text, const QVariant &object) {
  auto *item = new QStandardItem(text);
  item->setToolTip(text);
  item->setData(text, Qt::UserRole);
  item->setData(object, LooksModel::ItemRole);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

} // namespace

LooksModel::LooksModel(QObject *parent) : QStandardItemModel(parent) {
  qRegisterMetaType<Look *>("Look*");
  qRegisterMetaType<LookGroup *>("LookGroup*");
  resetThumbnailProcessor(nullptr);
}

LooksModel::~LooksModel() {
  // Stopped explicitly, because thumbnailProcessor() hands out shared pointers and dropping this
  // one need not destroy the renderer.
  if (m_renderer)
    m_renderer->stop(true);
  m_renderer.reset();
}

// A group row holds a LookGroup pointer under the same role, so the conversion gives null there;
// callers rely on this to tell looks from groups.
Look *LooksModel::lookAt(const QModelIndex &index) {
  return index.isValid() ? index.data(ItemRole).value<Look *>() : nullptr;
}

LookGroup *LooksModel::groupAt(const QModelIndex &index) {
  return index.isValid() ? index.data(ItemRole).value<LookGroup *>() : nullptr;
}

void LooksModel::setGroups(const QList<LookGroup *> &groups) {
  // A group that outlives this call would otherwise keep adding and removing rows here, and one
  // that is passed in again would be connected twice.
  for (LookGroup *group : qAsConst(m_groups))
    disconnect(group, nullptr, this, nullptr);
  clear();
  m_groups.clear();
  m_requestedGroups.clear();
  for (LookGroup *group : groups)
    appendGroupItem(group, m_groups.size());
}

void LooksModel::appendGroupItem(LookGroup *group, int row) {
  if (!group)
    return;
  // Clamped so that the list and the model insert at the same place: with two groups, 9 becomes 2
  // and -1 becomes 0.
  row = qBound(0, row, m_groups.size());
  m_groups.insert(row, group);
  QStandardItem *item = makeItem(group->localizedName(QString()), QVariant::fromValue(group));
  insertRow(row, item);
  connect(group, &ExpandableGroup::statusChanged, this,
          [this, group](bool open) { groupStatusChanged(groupIndex(group), open); });
  connect(group, &LookGroup::lookAdded, this, &LooksModel::addLook);
  connect(group, &LookGroup::lookRemoved, this, &LooksModel::removeLook);
  for (Look *look : group->looks())
    appendLookItem(look, item);
}

void LooksModel::appendLookItem(Look *look, QStandardItem *groupItem) {
  if (look && groupItem)
    groupItem->appendRow(makeItem(look->name(), QVariant::fromValue(look)));
}

void LooksModel::removeGroup(LookGroup *group) {
  const int row = m_groups.indexOf(group);
  if (row < 0)
    return;
  disconnect(group, nullptr, this, nullptr);
  m_groups.removeAt(row);
  removeRow(row);
}

QModelIndex LooksModel::groupIndexByName(const QString &name) const {
  for (int row = 0; row < m_groups.size(); ++row)
    if (m_groups.at(row)->localizedName(QString()) == name)
      return index(row, 0);
  return QModelIndex();
}

QModelIndex LooksModel::groupIndex(const LookGroup *group) const {
  for (int row = 0; row < m_groups.size(); ++row)
    if (m_groups.at(row) == group)
      return index(row, 0);
  return QModelIndex();
}

// Uses the look's position in its group as the row number, which holds as long as the group's list
// and the child rows keep the same order; the range check covers a look that has no row yet.
QModelIndex LooksModel::lookIndexInGroup(const Look *look, const QModelIndex &groupIdx) const {
  LookGroup *group = groupAt(groupIdx);
  if (!group || !look)
    return QModelIndex();
  const int row = group->looks().indexOf(const_cast<Look *>(look));
  if (row < 0 || row >= rowCount(groupIdx))
    return QModelIndex();
  return index(row, 0, groupIdx);
}

// Collects each matching row instead of stopping at the first, so one rendered thumbnail reaches
// looks that share an id across groups.
QList<QModelIndex> LooksModel::lookIndexesById(const QString &id) const {
  QList<QModelIndex> result;
  for (int g = 0; g < rowCount(); ++g) {
    const QModelIndex groupIdx = index(g, 0);
    for (int row = 0; row < rowCount(groupIdx); ++row) {
      const QModelIndex lookIdx = index(row, 0, groupIdx);
      if (Look *look = lookAt(lookIdx); look && look->id() == id)
        result << lookIdx;
    }
  }
  return result;
}

QModelIndex LooksModel::indexOfLook(const Look *look) const {
  if (!look)
    return QModelIndex();
  for (int g = 0; g < rowCount(); ++g) {
    const QModelIndex groupIdx = index(g, 0);
    for (int row = 0; row < rowCount(groupIdx); ++row) {
      const QModelIndex lookIdx = index(row, 0, groupIdx);
      if (lookAt(lookIdx) == look)
        return lookIdx;
    }
  }
  return QModelIndex();
}

QList<QModelIndex> LooksModel::openGroupIndexes() const {
  QList<QModelIndex> result;
  for (int row = 0; row < m_groups.size(); ++row)
    if (m_groups.at(row)->isExpanded())
      result << index(row, 0);
  return result;
}

void LooksModel::setCurrentLook(const QModelIndex &idx) {
  m_currentLook = lookAt(idx) ? QPersistentModelIndex(idx) : QPersistentModelIndex();
  emit currentLookChanged();
}

void LooksModel::setLookFavorite(const QModelIndex &idx, bool favorite) {
  Look *look = lookAt(idx);
  if (!look || look->isFavorite() == favorite)
    return;
  look->setFavorite(favorite);
  emit dataChanged(idx, idx);
}

void LooksModel::setThumbnail(const QModelIndex &idx, const QImage &thumbnail, bool loading) {
  Look *look = lookAt(idx);
  if (!look)
    return;
  look->setThumbnail(thumbnail);
  look->setLoadingIndicator(loading);
  emit dataChanged(idx, idx);
}

void LooksModel::clearThumbnails() {
  setAllThumbnails(true);
}

void LooksModel::setAllThumbnails(bool loading) {
  for (int g = 0; g < rowCount(); ++g) {
    const QModelIndex groupIdx = index(g, 0);
    for (int row = 0; row < rowCount(groupIdx); ++row)
      setThumbnail(index(row, 0, groupIdx), QImage(), loading);
  }
}

void LooksModel::showNoPicture() {
  // The photo could not be loaded: no thumbnail is coming, so no look may wait for one.
  setAllThumbnails(false);
}

LutKey LooksModel::lookKey(const QString &id) {
  // The digits are checked first because QByteArray::fromHex skips characters it cannot read and
  // may return fewer than the 16 bytes the loop takes. For 32 digits starting with 0a1f, bytes[0]
  // becomes 10 and bytes[1] becomes 31.
  bool hex = id.size() == 32;
  for (const QChar c : id)
    hex = hex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                  (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')));
  LutKey key;
  if (hex) {
    const QByteArray bytes = QByteArray::fromHex(id.toLatin1());
    for (int i = 0; i < 16; ++i)
      key.bytes[i] = static_cast<std::uint8_t>(bytes.at(i));
  }
  return key;
}

// Builds a reset layer that carries this look at strength 100, whatever the strength slider says.
// The id doubles as the uid of the request, by which setThumbnailAsync finds the rows again.
ThumbnailInfo LooksModel::thumbnailRequest(const Look *look) {
  auto params = QSharedPointer<QVTLParams>::create();
  VTLParams &layer = params->block(0);
  resetLayerParams(layer);
  const QString id = look->id();
  layer.outLUT = lookKey(id);
  layer.boutLUT = true;
  layer.iOutLUTstrength = 100;
  layer.bGroupLooks = true;
  return ThumbnailInfo{QVariant(id), params};
}

QList<ThumbnailInfo> LooksModel::thumbnailRequests(const QList<QModelIndex> &groupIndexes) const {
  QList<ThumbnailInfo> requests;
  for (const QModelIndex &groupIdx : groupIndexes) {
    LookGroup *group = groupAt(groupIdx);
    if (!group)
      continue;
    for (const Look *look : group->looks())
      requests << thumbnailRequest(look);
  }
  return requests;
}

// The plain photo stands in, with the loading indicator on, until the look's own rendering
// arrives; without a renderer the image is null.
void LooksModel::showSourceImage(const QModelIndex &groupIdx) {
  const QImage preview = m_renderer ? m_renderer->sourceImage() : QImage();
  for (int row = 0; row < rowCount(groupIdx); ++row)
    setThumbnail(index(row, 0, groupIdx), preview, true);
}

void LooksModel::groupStatusChanged(const QModelIndex &groupIdx, bool open) {
  // A group already requested here for this photo is not requested again on reopening. After a
  // failed load nothing is requested either, or the tiles would show a loading indicator for a
  // thumbnail that never comes.
  if (!open || !groupIdx.isValid() || m_requestedGroups.contains(groupIdx) ||
      (m_renderer && m_renderer->loadFailed()))
    return;
  showSourceImage(groupIdx);
  if (m_renderer)
    m_renderer->processThumbnails(thumbnailRequests({groupIdx}));
  m_requestedGroups.insert(groupIdx);
}

QList<ThumbnailInfo> LooksModel::imageLoaded() {
  const QList<QModelIndex> open = openGroupIndexes();
  for (const QModelIndex &groupIdx : open)
    showSourceImage(groupIdx);
  return thumbnailRequests(open);
}

void LooksModel::setThumbnailAsync(const QVariant &uid, const QImage &thumbnail, const QString &filePath,
                                   bool loadingIndicator) {
  if (!m_renderer || filePath != m_renderer->imagePath())
    return;
  for (const QModelIndex &idx : lookIndexesById(uid.toString()))
    setThumbnail(idx, thumbnail, loadingIndicator);
}

void LooksModel::removeLook(const QModelIndex &idx) {
  if (idx.isValid() && idx.model() == this)
    removeRow(idx.row(), idx.parent());
}

QModelIndex LooksModel::addLook(Look *look) {
  if (!look)
    return QModelIndex();
  const QModelIndex groupIdx = groupIndex(look->group());
  if (!groupIdx.isValid())
    return QModelIndex();
  QStandardItem *groupItem = itemFromIndex(groupIdx);
  appendLookItem(look, groupItem);
  return index(groupItem->rowCount() - 1, 0, groupIdx);
}

void LooksModel::resetThumbnailProcessor(QVTLPlatform *sourcePlatform) {
  if (m_renderer)
    disconnect(m_renderer.data(), nullptr, this, nullptr);
  m_renderer = ThumbnailProcessor::createShared(sourcePlatform);
  // A queued result that was posted before the disconnect is still delivered; its captured number
  // then differs from m_generation and it is dropped.
  const int generation = ++m_generation;
  // Results are matched by renderer: photos without a file share the empty path.
  connect(m_renderer.data(), &ThumbnailProcessor::setThumbnailAsync, this,
          [this, generation](QVariant uid, QImage thumbnail, QString filePath, bool loading) {
            if (generation == m_generation)
              setThumbnailAsync(uid, thumbnail, filePath, loading);
          });
  connect(m_renderer.data(), &ThumbnailProcessor::imageLoaded, this, &LooksModel::imageLoaded);
  connect(m_renderer.data(), &ThumbnailProcessor::imageLoadFailed, this, [this, generation]() {
    if (generation == m_generation)
      showNoPicture();
  });
}

void LooksModel::setThumbnailImage(const QString &filePath, QVTLPlatform *sourcePlatform) {
  // The order matters: the rows are blanked and the requested groups forgotten before the new
  // renderer exists, and its signals are connected before it gets the path, so no result of the
  // load is missed.
  clearThumbnails();
  m_requestedGroups.clear();
  resetThumbnailProcessor(sourcePlatform);
  m_renderer->setImagePath(filePath);
}
