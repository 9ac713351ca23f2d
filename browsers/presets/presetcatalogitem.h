/*
 * Declares the nodes of the preset tree: an abstract base with the links between items, and one
 * subclass each for the root, a group and a preset. The base manages children, while the virtual
 * methods supply what a view shows and allows for a row. An item is found again through the
 * address returned by object(). PresetItem is also registered as a value type, so its thumbnail
 * and flags can be passed in a QVariant.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>

class Preset;
class PresetGroup;

// A node of the preset tree; owns its children.
class PresetCatalogItem {
public:
  PresetCatalogItem() = default;
  PresetCatalogItem(const PresetCatalogItem &other);
  PresetCatalogItem &operator=(const PresetCatalogItem &other);
  virtual ~PresetCatalogItem();

  // The object the item stands for.
  virtual void *object() const = 0;
  // An invalid QVariant from the data methods means there is nothing to show.
  virtual QVariant displayData() const = 0;
  virtual QVariant toolTipData() const = 0;
  // Returns false if the value was refused or changed nothing.
  virtual bool setData(const QVariant &value) = 0;
  virtual QVariant decorationData() const = 0;
  virtual Qt::ItemFlags flags() const = 0;

  PresetCatalogItem *child(int row) const;
  int childCount() const { return m_children.size(); }
  void appendChild(PresetCatalogItem *child);
  // Takes ownership of the child and ignores null.
  void insertChild(int row, PresetCatalogItem *child);
  // Ownership passes to the caller.
  void removeChild(PresetCatalogItem *child);
  // The first child standing for `object`; `recursive` also searches each child's children, one level.
  PresetCatalogItem *findChild(const void *object, bool recursive) const;
  int row() const;
  PresetCatalogItem *parent() const { return m_parent; }

private:
  QList<PresetCatalogItem *> m_children;
  // Not owned; null for the root and for an item that is in no tree.
  PresetCatalogItem *m_parent = nullptr;
};

// Top of the tree, standing for no object. Its empty data and missing flags give a view nothing to
// show or select.
class PresetRootItem : public PresetCatalogItem {
public:
  void *object() const override { return nullptr; }
  QVariant displayData() const override { return QVariant(); }
  QVariant toolTipData() const override { return QVariant(); }
  bool setData(const QVariant &) override { return false; }
  QVariant decorationData() const override { return QVariant(); }
  Qt::ItemFlags flags() const override { return Qt::NoItemFlags; }
};

class PresetGroupItem : public PresetCatalogItem {
public:
  // The group must not be null, since the methods use it unchecked.
  explicit PresetGroupItem(PresetGroup *group) : m_group(group) {}

  PresetGroup *group() const { return m_group; }
  void *object() const override;
  QVariant displayData() const override;
  QVariant toolTipData() const override { return QVariant(); }
  // Renames the group's "user" entry, where it has one.
  bool setData(const QVariant &value) override;
  QVariant decorationData() const override { return QVariant(); }
  Qt::ItemFlags flags() const override;

private:
  // Not owned, so the group has to outlive this item.
  PresetGroup *m_group = nullptr;
};

class PresetItem : public PresetCatalogItem {
public:
  // QVariant needs a default constructor to hand out a PresetItem; such an item has no preset,
  // which is why the methods check for null.
  PresetItem() = default;
  explicit PresetItem(const QSharedPointer<Preset> &preset) : m_preset(preset) {}

  QSharedPointer<Preset> preset() const { return m_preset; }
  QImage thumbnail() const { return m_thumbnail; }
  void setThumbnail(const QImage &thumbnail) { m_thumbnail = thumbnail; }
  bool loadingIndicator() const { return m_loadingIndicator; }
  void setLoadingIndicator(bool loading) { m_loadingIndicator = loading; }
  bool isFavorite() const { return m_favorite; }
  void setFavorite(bool favorite) { m_favorite = favorite; }

  void *object() const override;
  QVariant displayData() const override;
  QVariant toolTipData() const override;
  // Takes the loading flag, a thumbnail of another cache key and the favourite flag of a PresetItem value.
  bool setData(const QVariant &value) override;
  QVariant decorationData() const override;
  Qt::ItemFlags flags() const override;

private:
  // Shared ownership keeps the preset alive while its row exists.
  QSharedPointer<Preset> m_preset;
  QImage m_thumbnail;
  bool m_loadingIndicator = false;
  bool m_favorite = false;
};

// Lets a PresetItem be stored in a QVariant, as PresetItem::setData() expects.
Q_DECLARE_METATYPE(PresetItem)
