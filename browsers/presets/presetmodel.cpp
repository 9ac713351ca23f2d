/*
 * Keeps a tree of catalogue items in step with the preset groups and feeds the thumbnails of the
 * preset rows. Structural changes come from the group methods, from a drop or from a group's
 * presetAdded signal, and are made between Qt's begin and end calls. Thumbnails start with
 * setThumbnailImage: imageLoaded then asks for the expanded groups, and groupStatusChanged for a
 * group opened later. Results return by preset name in setThumbnailAsync and go to the rows of
 * that name. A group has the same row in m_groups and under the root item, so both must change
 * together.
 */
#include "browsers/presets/presetmodel.h"

#include <QMimeData>

#include "browsers/presets/dropnamecollisiondialog.h"
#include "browsers/presets/presetcatalogitem.h"
#include "browsers/presets/presetdialogs.h"
#include "browsers/presets/presetoverwrite.h"
#include "document/thumbnailprocessor.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"

const char *const PresetModel::mimeType = "VTLPresetModel";

namespace {

// The payload names the dragged row by its place in the model and the preset's uid, never by address.
QByteArray encodePayload(int groupRow, int presetRow, int uid) {
  return QByteArray::number(groupRow) + ' ' + QByteArray::number(presetRow) + ' ' + QByteArray::number(uid);
}

// Reads back what encodePayload wrote: "1 4 27" gives group row 1, preset row 4 and uid 27. A
// wrong number of parts or a part that is no integer gives false; the outputs may then be partly
// written, so they count only after true.
bool decodePayload(const QByteArray &bytes, int *groupRow, int *presetRow, int *uid) {
  const QList<QByteArray> parts = bytes.split(' ');
  if (parts.size() != 3)
    return false;
  bool ok1 = false, ok2 = false, ok3 = false;
  *groupRow = parts.at(0).toInt(&ok1);
  *presetRow = parts.at(1).toInt(&ok2);
  *uid = parts.at(2).toInt(&ok3);
  return ok1 && ok2 && ok3;
}

// Every layer of the preset: a preset such as "Brighter" does its work in the finishing layer, and a
// thumbnail of the first layer alone would look like the automatic correction.
QSharedPointer<QVTLParams> thumbnailParams(const QSharedPointer<Preset> &preset) {
  // The request gets a QVTLParams object of its own, copied from the preset's.
  return QSharedPointer<QVTLParams>::create(*preset->params());
}

} // namespace

PresetModel::PresetModel(QObject *parent) : QAbstractItemModel(parent), m_rootItem(new PresetRootItem) {
  qRegisterMetaType<PresetItem>("PresetItem");
  qRegisterMetaType<Preset *>("Preset*");
  qRegisterMetaType<PresetGroup *>("PresetGroup*");
  qRegisterMetaType<QSharedPointer<Preset>>();
  // A processor exists before the first photo is set, because hasPicture uses it without a null
  // check.
  resetThumbnailProcessor(nullptr);
}

PresetModel::~PresetModel() {
  if (m_thumbnailProcessor) {
    // The signals are cut before the stop, so that nothing emitted while stopping reaches a model
    // that is being destroyed.
    disconnect(m_thumbnailProcessor.data(), nullptr, this, nullptr);
    m_thumbnailProcessor->stop(true);
  }
  m_thumbnailProcessor.reset();
  delete m_rootItem;
}

// A valid index carries its catalogue item as internal pointer, put there by index, parent and
// indexOfPreset. The item is deleted with its row, so a plain index must not be kept past a
// removal or reset.
PresetCatalogItem *PresetModel::itemAt(const QModelIndex &index) const {
  return index.isValid() ? static_cast<PresetCatalogItem *>(index.internalPointer()) : nullptr;
}

// The cast tells the two levels apart: a group row or an invalid index gives a null pointer.
QSharedPointer<Preset> PresetModel::presetAt(const QModelIndex &index) const {
  const auto *item = dynamic_cast<const PresetItem *>(itemAt(index));
  return item ? item->preset() : QSharedPointer<Preset>();
}

PresetGroup *PresetModel::groupAt(const QModelIndex &index) const {
  const auto *item = dynamic_cast<const PresetGroupItem *>(itemAt(index));
  return item ? item->group() : nullptr;
}

QModelIndex PresetModel::index(int row, int column, const QModelIndex &parent) const {
  // hasIndex checks row and column against rowCount and columnCount, so child is asked only for a
  // row that exists.
  if (!hasIndex(row, column, parent))
    return QModelIndex();
  const PresetCatalogItem *parentItem = parent.isValid() ? itemAt(parent) : m_rootItem;
  PresetCatalogItem *child = parentItem->child(row);
  return child ? createIndex(row, column, child) : QModelIndex();
}

// Group items hang below the root item, which has no index of its own, so group rows report an
// invalid parent. For a preset row the index is built from its group's item, in column 0.
QModelIndex PresetModel::parent(const QModelIndex &index) const {
  const PresetCatalogItem *item = itemAt(index);
  if (!item || !item->parent() || item->parent() == m_rootItem)
    return QModelIndex();
  PresetCatalogItem *parentItem = item->parent();
  return createIndex(parentItem->row(), 0, parentItem);
}

int PresetModel::rowCount(const QModelIndex &parent) const {
  // Only column 0 has children, as is usual in Qt tree models.
  if (parent.column() > 0)
    return 0;
  const PresetCatalogItem *item = parent.isValid() ? itemAt(parent) : m_rootItem;
  return item ? item->childCount() : 0;
}

int PresetModel::columnCount(const QModelIndex &) const {
  return 1;
}

QVariant PresetModel::data(const QModelIndex &index, int role) const {
  PresetCatalogItem *item = itemAt(index);
  if (!item)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return item->displayData();
  case Qt::DecorationRole:
    return item->decorationData();
  case Qt::ToolTipRole:
    return item->toolTipData();
  case ItemRole:
    // Both custom roles hand out raw pointers without ownership. The item pointer holds only until
    // its row is removed or the tree is rebuilt.
    return QVariant::fromValue(static_cast<void *>(item));
  case ObjectRole:
    if (auto *presetItem = dynamic_cast<PresetItem *>(item))
      return QVariant::fromValue(presetItem->preset().data());
    if (auto *groupItem = dynamic_cast<PresetGroupItem *>(item))
      return QVariant::fromValue(groupItem->group());
    return QVariant();
  default:
    return QVariant();
  }
}

bool PresetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  PresetCatalogItem *item = itemAt(index);
  if (role != Qt::EditRole || !item || !item->setData(value))
    return false;
  // The empty role list tells views that every role may have changed.
  emit dataChanged(index, index, {});
  return true;
}

Qt::ItemFlags PresetModel::flags(const QModelIndex &index) const {
  const PresetCatalogItem *item = itemAt(index);
  return item ? item->flags() : Qt::NoItemFlags;
}

QStringList PresetModel::mimeTypes() const {
  return {QString::fromLatin1(mimeType)};
}

// Only the first index is carried, so a drag moves one preset. A group row gives null, with which
// a view starts no drag; otherwise the caller owns the returned object.
QMimeData *PresetModel::mimeData(const QModelIndexList &indexes) const {
  if (indexes.isEmpty())
    return nullptr;
  const QModelIndex index = indexes.first();
  const QSharedPointer<Preset> preset = presetAt(index);
  if (!preset)
    return nullptr;
  auto *data = new QMimeData;
  data->setData(QString::fromLatin1(mimeType),
                encodePayload(index.parent().row(), index.row(), preset->uid()));
  return data;
}

// Checks format and action but not the place, so passing here does not mean that dropMimeData
// accepts: it still refuses a read-only target, for example.
bool PresetModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                  const QModelIndex &) const {
  return data && data->hasFormat(QString::fromLatin1(mimeType)) && action == Qt::MoveAction;
}

// The parent names the target group, and row, which is -1 for a drop on the group itself, is
// handed on to insertPreset. Each refusal comes before the first change to a preset, a group or
// the tree.
bool PresetModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                               const QModelIndex &parent) {
  if (!canDropMimeData(data, action, row, column, parent) || !parent.isValid())
    return false;
  PresetGroup *target = groupAt(parent);
  if (!target || target->isReadOnly())
    return false;
  int groupRow = -1, presetRow = -1, uid = 0;
  if (!decodePayload(data->data(QString::fromLatin1(mimeType)), &groupRow, &presetRow, &uid))
    return false;
  // The tree may have changed since the drag began, so the rows are looked up afresh. With the
  // payload "1 4 27", row 4 of group 1 must still hold the preset with uid 27.
  const QModelIndex sourceGroup = index(groupRow, 0);
  const QSharedPointer<Preset> preset = presetAt(index(presetRow, 0, sourceGroup));
  // A payload that does not name a preset of this model as it stands now is refused.
  if (!preset || preset->uid() != uid || preset->isReadOnly())
    return false;
  PresetGroup *source = groupAt(sourceGroup);
  // A drop changes a preset's group, not its place within one.
  if (source == target)
    return false;

  const QSharedPointer<Preset> existing = target->findPreset(preset->name(), QString());
  if (!existing)
    return movePreset(preset, sourceGroup, presetRow, target, row);

  DropNameCollisionDialog dialog(preset, target, nullptr);
  switch (PresetDialogs::exec(dialog)) {
  case DropNameCollisionDialog::Overwrite: {
    if (existing->isReadOnly())
      return false;
    // The existing preset stays in the target as the same object, so its row needs neither
    // insertion nor removal; only the dragged preset's row goes.
    overwritePresetContent(existing, preset);
    beginRemoveRows(sourceGroup, presetRow, presetRow);
    PresetCatalogItem *sourceItem = itemAt(sourceGroup);
    PresetCatalogItem *dragged = sourceItem->child(presetRow);
    sourceItem->removeChild(dragged);
    delete dragged;
    // The local shared pointer keeps the preset alive although its item is deleted and its group
    // gives it up.
    source->takePreset(preset);
    endRemoveRows();
    // Announced once the source no longer holds the preset, so that both groups are written.
    emit existing->changed();
    return true;
  }
  case DropNameCollisionDialog::ChangeName: {
    const QString name = dialog.newName().trimmed();
    // The dialog's answer is checked once more: a name of spaces alone, or one the target already
    // has, refuses the drop before the preset is renamed.
    if (name.isEmpty() || target->findPreset(name, QString()))
      return false;
    // The entry shown in the interface language changes too, or the preset would keep the clashing name.
    setShownPresetName(preset, name);
    return movePreset(preset, sourceGroup, presetRow, target, row);
  }
  // Other dialog results leave both groups as they were.
  default:
    return false;
  }
}

// Takes the row and the preset out of the source before the target receives the preset. No row is
// inserted here: that is left to the presetAdded slot, which listens to the target. The caller has
// checked that sourceRow is the preset's row in sourceGroup. The base removeRows is not overridden
// and removes nothing, so the source row has to go here.
bool PresetModel::movePreset(const QSharedPointer<Preset> &preset, const QModelIndex &sourceGroup,
                             int sourceRow, PresetGroup *target, int row) {
  PresetGroup *source = groupAt(sourceGroup);
  beginRemoveRows(sourceGroup, sourceRow, sourceRow);
  PresetCatalogItem *sourceItem = itemAt(sourceGroup);
  PresetCatalogItem *dragged = sourceItem->child(sourceRow);
  sourceItem->removeChild(dragged);
  delete dragged;
  source->takePreset(preset);
  endRemoveRows();
  target->insertPreset(preset, row);
  return true;
}

// Qt::UniqueConnection cannot recognise a lambda, so connecting a group twice would run
// groupStatusChanged twice for one change. For this reason setGroups disconnects a group first,
// and insertGroup skips one that is already listed.
void PresetModel::connectGroup(PresetGroup *group) {
  connect(group, &PresetGroup::presetAdded, this, &PresetModel::presetAdded, Qt::UniqueConnection);
  connect(group, &ExpandableGroup::statusChanged, this,
          [this, group](bool expanded) { groupStatusChanged(group, expanded); });
}

// Children follow the order of the group's presets, so a preset's row equals its index in the
// group. removePreset and indexOfPreset rely on this.
PresetCatalogItem *PresetModel::makeGroupItem(PresetGroup *group) const {
  auto *item = new PresetGroupItem(group);
  for (const QSharedPointer<Preset> &preset : group->presets())
    item->appendChild(new PresetItem(preset));
  return item;
}

// Rebuilds the whole tree. Indexes and item pointers obtained earlier become invalid, and views
// drop their selection and expansion, so a single group is better changed with insertGroup or
// removeGroup.
void PresetModel::setGroups(const QList<PresetGroup *> &groups) {
  const QList<PresetGroup *> copy = groups;
  beginResetModel();
  // Groups of the old list may already be deleted; only the groups of the new list are touched.
  m_groups = copy;
  delete m_rootItem;
  m_rootItem = new PresetRootItem;
  for (PresetGroup *group : copy) {
    // A group that was in the old list too still has its connections, which connectGroup would
    // otherwise double.
    disconnect(group, nullptr, this, nullptr);
    connectGroup(group);
    m_rootItem->appendChild(makeGroupItem(group));
  }
  // Groups of the old list may be deleted after this call; none may stay in the set.
  m_requestedGroups.intersect(QSet<PresetGroup *>(copy.cbegin(), copy.cend()));
  endResetModel();
}

// The row is clamped to the list: with three groups, 7 becomes 3 and -1 becomes 0. A null group or
// one already present changes nothing.
void PresetModel::insertGroup(PresetGroup *group, int row) {
  if (!group || m_groups.contains(group))
    return;
  row = qBound(0, row, int(m_groups.size()));
  beginInsertRows(QModelIndex(), row, row);
  m_groups.insert(row, group);
  connectGroup(group);
  m_rootItem->insertChild(row, makeGroupItem(group));
  endInsertRows();
}

void PresetModel::appendGroup(PresetGroup *group) {
  insertGroup(group, m_groups.size());
}

// Takes the group out of the model without deleting it. An unlisted group is ignored.
void PresetModel::removeGroup(PresetGroup *group) {
  const int row = m_groups.indexOf(group);
  if (row < 0)
    return;
  beginRemoveRows(QModelIndex(), row, row);
  m_groups.removeAt(row);
  disconnect(group, nullptr, this, nullptr);
  PresetCatalogItem *item = m_rootItem->child(row);
  m_rootItem->removeChild(item);
  delete item;
  // A stale pointer here would make a later group at the same address pass as already requested.
  m_requestedGroups.remove(group);
  endRemoveRows();
}

// Must run while the group still holds the preset, because the row comes from the group's indexOf.
// Only the tree changes; the group keeps the preset. Nothing is removed if the item at that row
// stands for another preset.
void PresetModel::removePreset(const QSharedPointer<Preset> &preset) {
  if (!preset || !preset->group())
    return;
  const int groupRow = m_groups.indexOf(preset->group());
  if (groupRow < 0)
    return;
  const int row = preset->group()->indexOf(preset);
  PresetCatalogItem *groupItem = m_rootItem->child(groupRow);
  PresetCatalogItem *item = groupItem->child(row);
  if (row < 0 || !item || item->object() != preset.data())
    return;
  beginRemoveRows(index(groupRow, 0), row, row);
  groupItem->removeChild(item);
  delete item;
  endRemoveRows();
}

// sender() supplies the group, so this works only when called through a group's signal. The group
// must already hold the preset, since its index there becomes the new row.
void PresetModel::presetAdded(QSharedPointer<Preset> preset) {
  auto *group = qobject_cast<PresetGroup *>(sender());
  const int groupRow = m_groups.indexOf(group);
  if (groupRow >= 0 && preset) {
    const int row = group->indexOf(preset);
    PresetCatalogItem *groupItem = m_rootItem->child(groupRow);
    // A preset that already has an item gets no second row.
    if (row >= 0 && !groupItem->findChild(preset.data(), false)) {
      beginInsertRows(index(groupRow, 0), row, row);
      groupItem->insertChild(row, new PresetItem(preset));
      endInsertRows();
    }
  }
  // This follows the insertion because setPresetThumbnail finds the item through its row.
  requestPresetThumbnail(preset);
}

QModelIndex PresetModel::indexOfPreset(const QSharedPointer<Preset> &preset) const {
  return indexOfPreset(preset, -1);
}

// Gives an index only where group and tree agree on the preset's row, and an invalid one
// otherwise. The hint is used only if the group holds this very preset there; a wrong hint or -1
// costs a search but gives the same result.
QModelIndex PresetModel::indexOfPreset(const QSharedPointer<Preset> &preset, int rowHint) const {
  if (!preset || !preset->group())
    return QModelIndex();
  const int groupRow = m_groups.indexOf(preset->group());
  if (groupRow < 0)
    return QModelIndex();
  // Loops over a group know the row: searching it for each preset would take a group of thousands of
  // presets minutes.
  const PresetGroup *group = preset->group();
  const bool hinted = rowHint >= 0 && rowHint < group->count() && group->presets().at(rowHint) == preset;
  const int row = hinted ? rowHint : group->indexOf(preset);
  PresetCatalogItem *item = m_rootItem->child(groupRow)->child(row);
  if (row < 0 || !item || item->object() != preset.data())
    return QModelIndex();
  return createIndex(row, 0, item);
}

// The first group of that name wins; without a match the index is invalid.
QModelIndex PresetModel::groupIndexByName(const QString &name) const {
  for (int row = 0; row < m_groups.size(); ++row) {
    if (m_groups.at(row)->name(QString()) == name)
      return index(row, 0);
  }
  return QModelIndex();
}

// Several groups may hold a preset of the same name, and setThumbnailAsync needs them all.
QList<QSharedPointer<Preset>> PresetModel::presetsNamed(const QString &name) const {
  QList<QSharedPointer<Preset>> found;
  for (int groupRow = 0; groupRow < m_rootItem->childCount(); ++groupRow) {
    const PresetCatalogItem *groupItem = m_rootItem->child(groupRow);
    for (int row = 0; row < groupItem->childCount(); ++row) {
      // The static cast holds because makeGroupItem and presetAdded put only PresetItem objects
      // below a group item.
      const auto *item = static_cast<const PresetItem *>(groupItem->child(row));
      if (item->preset() && item->preset()->name() == name)
        found << item->preset();
    }
  }
  return found;
}

QList<PresetGroup *> PresetModel::expandedGroups() const {
  QList<PresetGroup *> expanded;
  for (PresetGroup *group : m_groups) {
    if (group->isExpanded())
      expanded << group;
  }
  return expanded;
}

void PresetModel::setPresetFavorite(const QModelIndex &index, bool favorite) {
  auto *item = dynamic_cast<PresetItem *>(itemAt(index));
  // An unchanged flag emits nothing, which spares the views a repaint.
  if (!item || item->isFavorite() == favorite)
    return;
  item->setFavorite(favorite);
  emit dataChanged(index, index, {});
}

// Sets image and loading state together, so that views hear of them in one signal. A preset
// without a row in the model is passed over. Loops over a group pass the row as rowHint.
void PresetModel::setPresetThumbnail(const QSharedPointer<Preset> &preset, const QImage &image, bool loading,
                                     int rowHint) {
  const QModelIndex index = indexOfPreset(preset, rowHint);
  auto *item = dynamic_cast<PresetItem *>(itemAt(index));
  if (!item)
    return;
  item->setThumbnail(image);
  item->setLoadingIndicator(loading);
  emit dataChanged(index, index, {});
}

// Blanks collapsed groups as well as expanded ones, since their rows may hold images of the
// previous photo.
void PresetModel::clearThumbnails(bool loading) {
  for (const PresetGroup *group : qAsConst(m_groups)) {
    const QList<QSharedPointer<Preset>> presets = group->presets();
    for (int row = 0; row < presets.size(); ++row)
      setPresetThumbnail(presets.at(row), QImage(), loading, row);
  }
}

// The old processor is disconnected before it is replaced, so that what it emits afterwards cannot
// reach the rows of the next photo.
void PresetModel::resetThumbnailProcessor(QVTLPlatform *platform) {
  if (m_thumbnailProcessor)
    disconnect(m_thumbnailProcessor.data(), nullptr, this, nullptr);
  m_thumbnailProcessor = ThumbnailProcessor::createShared(platform);
  connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::setThumbnailAsync, this,
          &PresetModel::setThumbnailAsync);
  connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::imageLoaded, this, &PresetModel::imageLoaded);
  connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::imageLoadFailed, this, [this]() {
    // No thumbnail is coming for this photo, so no preset may wait for one.
    clearThumbnails(false);
  });
}

bool PresetModel::hasPicture() const {
  return !m_thumbnailProcessor->loadFailed() && !m_thumbnailProcessor->imagePath().isEmpty();
}

void PresetModel::setThumbnailImage(const QString &path, QVTLPlatform *platform) {
  // Without a photo nothing is coming: no tile may wait for it.
  clearThumbnails(!path.isEmpty());
  // Names left over from the previous photo would count as requested, and their presets would
  // never be rendered for the new one.
  m_requestedGroups.clear();
  m_requestedNames.clear();
  m_renderedThumbnails.clear();
  resetThumbnailProcessor(platform);
  // The path comes last, when the new processor's signals are connected, so that none is missed.
  m_thumbnailProcessor->setImagePath(path);
}

// Shows the source image as a placeholder in the rows of the expanded groups, marked as loading.
// The requests are returned to the caller, not sent from here. Collapsed groups wait for
// groupStatusChanged.
QList<ThumbnailInfo> PresetModel::imageLoaded() {
  const QList<PresetGroup *> expanded = expandedGroups();
  const QImage source = m_thumbnailProcessor->sourceImage();
  for (const PresetGroup *group : expanded) {
    const QList<QSharedPointer<Preset>> presets = group->presets();
    for (int row = 0; row < presets.size(); ++row)
      setPresetThumbnail(presets.at(row), source, true, row);
  }
  return thumbnailRequests(expanded);
}

// Asks for a group's thumbnails when it is opened, once per photo.
void PresetModel::groupStatusChanged(PresetGroup *group, bool open) {
  if (!open || m_requestedGroups.contains(group) || !m_groups.contains(group) || !hasPicture())
    return;
  const QImage source = m_thumbnailProcessor->sourceImage();
  const QList<QSharedPointer<Preset>> presets = group->presets();
  for (int row = 0; row < presets.size(); ++row) {
    // A name already rendered is not requested again, so a placeholder put over its image would
    // stay for good.
    if (!m_renderedThumbnails.contains(presets.at(row)->name()))
      setPresetThumbnail(presets.at(row), source, true, row);
  }
  m_thumbnailProcessor->processThumbnails(thumbnailRequests({group}));
  m_requestedGroups.insert(group);
}

// Serves a newly added preset in one of three ways: a finished image of its name is used at once,
// a name already requested waits for the result that setThumbnailAsync hands out, and a new name
// is requested.
void PresetModel::requestPresetThumbnail(const QSharedPointer<Preset> &preset) {
  // Without a photo there is nothing to render.
  if (!preset || !hasPicture())
    return;
  const QString name = preset->name();
  // A rendering of this name for the current photo serves the new row as well.
  const auto rendered = m_renderedThumbnails.constFind(name);
  if (rendered != m_renderedThumbnails.constEnd()) {
    setPresetThumbnail(preset, rendered.value(), false);
    return;
  }
  setPresetThumbnail(preset, m_thumbnailProcessor->sourceImage(), true);
  if (m_requestedNames.contains(name))
    return;
  m_requestedNames.insert(name);
  m_thumbnailProcessor->processThumbnails({ThumbnailInfo{name, thumbnailParams(preset)}});
}

// Marks the names as requested while collecting them, so the returned list must be processed: a
// second call leaves them out. Two groups with "Warm", "Cool" and "Warm", "Mono" give three
// requests, and the one result for "Warm" serves both rows.
QList<ThumbnailInfo> PresetModel::thumbnailRequests(const QList<PresetGroup *> &groups) {
  QList<ThumbnailInfo> requests;
  for (const PresetGroup *group : groups) {
    if (!group)
      continue;
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      const QString name = preset->name();
      if (m_requestedNames.contains(name))
        continue;
      m_requestedNames.insert(name);
      requests << ThumbnailInfo{name, thumbnailParams(preset)};
    }
  }
  return requests;
}

// The uid is the preset's name, as the requests set it. A result for a path other than the current
// photo's is dropped.
void PresetModel::setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator) {
  if (!m_thumbnailProcessor || filePath != m_thumbnailProcessor->imagePath())
    return;
  const QString name = uid.toString();
  // An image sent with loadingIndicator set is shown but not stored, or requestPresetThumbnail
  // would take it for the finished one.
  if (!loadingIndicator)
    m_renderedThumbnails.insert(name, thumbnail);
  for (const QSharedPointer<Preset> &preset : presetsNamed(name))
    setPresetThumbnail(preset, thumbnail, loadingIndicator);
}
