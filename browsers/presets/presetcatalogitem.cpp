/*
 * Implements the tree nodes behind the preset list: the base class handles parent and child links,
 * while the group and preset items turn their object into display data, flags and edits. A parent
 * owns the children in its list and deletes them with itself. PresetItem also travels by value
 * inside a QVariant, which is how setData() receives new view state; such copies carry no links.
 */
#include "browsers/presets/presetcatalogitem.h"

#include "presets/preset.h"
#include "presets/presetgroup.h"

// A copy carries the item's own values, never the tree around it.
PresetCatalogItem::PresetCatalogItem(const PresetCatalogItem &) {}

// Keeps this item's own parent and children. Sharing the child list would make two destructors
// delete the same children.
PresetCatalogItem &PresetCatalogItem::operator=(const PresetCatalogItem &) {
  return *this;
}

// Does not tell the parent, so a child has to be taken out with removeChild() before it is deleted
// on its own.
PresetCatalogItem::~PresetCatalogItem() {
  qDeleteAll(m_children);
}

PresetCatalogItem *PresetCatalogItem::child(int row) const {
  return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

void PresetCatalogItem::appendChild(PresetCatalogItem *child) {
  insertChild(m_children.size(), child);
}

// Takes ownership. The item is not taken out of a former parent, so it must not have one. A row
// outside the list is moved to its nearest end.
void PresetCatalogItem::insertChild(int row, PresetCatalogItem *child) {
  if (!child)
    return;
  child->m_parent = this;
  m_children.insert(qBound(0, row, int(m_children.size())), child);
}

// Hands the child back to the caller without deleting it; an item that is not a child is left
// untouched.
void PresetCatalogItem::removeChild(PresetCatalogItem *child) {
  if (m_children.removeOne(child))
    child->m_parent = nullptr;
}

PresetCatalogItem *PresetCatalogItem::findChild(const void *object, bool recursive) const {
  for (PresetCatalogItem *item : m_children) {
    if (recursive) {
      // The children of an item are compared before the item itself, and before the next item.
      for (PresetCatalogItem *grandChild : item->m_children) {
        if (grandChild->object() == object)
          return grandChild;
      }
    }
    if (item->object() == object)
      return item;
  }
  return nullptr;
}

int PresetCatalogItem::row() const {
  // An item without a parent reports row 0. The cast is needed because the list holds non-const
  // pointers.
  return m_parent ? m_parent->m_children.indexOf(const_cast<PresetCatalogItem *>(this)) : 0;
}

void *PresetGroupItem::object() const {
  return m_group;
}

QVariant PresetGroupItem::displayData() const {
  return m_group->name(QString());
}

bool PresetGroupItem::setData(const QVariant &value) {
  // A group without a "user" name refuses the edit.
  if (!m_group->names().contains(QStringLiteral("user")))
    return false;
  m_group->setName(value.toString(), QStringLiteral("user"));
  return true;
}

Qt::ItemFlags PresetGroupItem::flags() const {
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (!m_group->isReadOnly())
    flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
  return flags;
}

void *PresetItem::object() const {
  return m_preset.data();
}

QVariant PresetItem::displayData() const {
  return m_preset ? QVariant(m_preset->name()) : QVariant();
}

QVariant PresetItem::toolTipData() const {
  if (!m_preset || m_preset->description().isEmpty())
    return QVariant();
  return QStringLiteral("<p>%1</p>").arg(m_preset->description());
}

// Copies view state only; the preset inside the value is ignored. The result is true only if
// something differed, so a value with equal flags and the same thumbnail gives false.
bool PresetItem::setData(const QVariant &value) {
  if (!value.canConvert<PresetItem>())
    return false;
  const PresetItem other = value.value<PresetItem>();
  bool changed = false;
  if (other.m_loadingIndicator != m_loadingIndicator) {
    m_loadingIndicator = other.m_loadingIndicator;
    changed = true;
  }
  // Cache keys are compared instead of pixels: copies of one image share the key, so the test is
  // cheap.
  if (other.m_thumbnail.cacheKey() != m_thumbnail.cacheKey()) {
    m_thumbnail = other.m_thumbnail;
    changed = true;
  }
  if (other.m_favorite != m_favorite) {
    m_favorite = other.m_favorite;
    changed = true;
  }
  return changed;
}

QVariant PresetItem::decorationData() const {
  return m_preset ? QVariant(m_preset->icon()) : QVariant();
}

Qt::ItemFlags PresetItem::flags() const {
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (m_preset && !m_preset->isReadOnly())
    flags |= Qt::ItemIsDragEnabled;
  return flags;
}
