/*
 * Presents preset groups to Qt views and tracks the thumbnails of the current photo. Its user
 * fills it with setGroups or the insert and remove methods and names the photo with
 * setThumbnailImage. The model owns its item tree but not the groups, which must live until they
 * are removed or replaced. Thumbnail state is kept by preset name, so presets of the same name
 * share one rendering.
 */
#pragma once

#include <QAbstractItemModel>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "document/thumbnailinfo.h"

class Preset;
class PresetGroup;
class PresetRootItem;
class PresetCatalogItem;
class QVTLPlatform;
class ThumbnailProcessor;

// The preset groups as a two-level tree (group rows, preset rows) with a favourite flag and a lazily
// rendered thumbnail per preset row. Presets move between writable groups by drag and drop.
class PresetModel : public QAbstractItemModel {
  Q_OBJECT

public:
  // Gives the row's item as a void pointer, which must be cast back to PresetCatalogItem and to no
  // derived type.
  static constexpr int ItemRole = Qt::UserRole;
  // Gives a Preset or a PresetGroup pointer, depending on the level of the row.
  static constexpr int ObjectRole = Qt::UserRole + 1;
  static const char *const mimeType;

  explicit PresetModel(QObject *parent = nullptr);
  ~PresetModel() override;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &index) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QStringList mimeTypes() const override;
  QMimeData *mimeData(const QModelIndexList &indexes) const override;
  bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                       const QModelIndex &parent) const override;
  bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                    const QModelIndex &parent) override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

  void setGroups(const QList<PresetGroup *> &groups);
  void insertGroup(PresetGroup *group, int row);
  void appendGroup(PresetGroup *group);
  void removeGroup(PresetGroup *group);
  void removePreset(const QSharedPointer<Preset> &preset);

  QModelIndex indexOfPreset(const QSharedPointer<Preset> &preset) const;
  QModelIndex groupIndexByName(const QString &name) const;
  QList<QSharedPointer<Preset>> presetsNamed(const QString &name) const;
  QList<PresetGroup *> groups() const { return m_groups; }
  QList<PresetGroup *> expandedGroups() const;

  void setPresetFavorite(const QModelIndex &index, bool favorite);
  // Starts over even if the path is the current one: the thumbnails are cleared and requested
  // anew.
  void setThumbnailImage(const QString &path, QVTLPlatform *platform);

  PresetCatalogItem *itemAt(const QModelIndex &index) const;
  QSharedPointer<Preset> presetAt(const QModelIndex &index) const;
  PresetGroup *groupAt(const QModelIndex &index) const;
  // setThumbnailImage replaces the processor, so this pointer must not be kept across that call.
  ThumbnailProcessor *thumbnailProcessor() const { return m_thumbnailProcessor.data(); }

public slots:
  void setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator);
  void groupStatusChanged(PresetGroup *group, bool open);
  QList<ThumbnailInfo> imageLoaded();

private slots:
  void presetAdded(QSharedPointer<Preset> preset);

private:
  void connectGroup(PresetGroup *group);
  PresetCatalogItem *makeGroupItem(PresetGroup *group) const;
  // rowHint is the row where the preset is expected in its group, or -1.
  QModelIndex indexOfPreset(const QSharedPointer<Preset> &preset, int rowHint) const;
  void setPresetThumbnail(const QSharedPointer<Preset> &preset, const QImage &image, bool loading,
                          int rowHint = -1);
  void clearThumbnails(bool loading);
  QList<ThumbnailInfo> thumbnailRequests(const QList<PresetGroup *> &groups);
  void requestPresetThumbnail(const QSharedPointer<Preset> &preset);
  void resetThumbnailProcessor(QVTLPlatform *platform);
  // A photo is set and its thumbnails may still come.
  bool hasPicture() const;
  bool movePreset(const QSharedPointer<Preset> &preset, const QModelIndex &sourceGroup, int sourceRow,
                  PresetGroup *target, int row);

  // Owned; setGroups replaces it and the destructor deletes it.
  PresetRootItem *m_rootItem = nullptr;
  // Not owned, and in the same order as the root item's children.
  QList<PresetGroup *> m_groups;
  QSharedPointer<ThumbnailProcessor> m_thumbnailProcessor;
  // Groups that groupStatusChanged has handled for the current photo. The pointers are only
  // compared, never dereferenced.
  QSet<PresetGroup *> m_requestedGroups;
  // Names asked of the renderer for the current photo, and those already rendered: one rendering per name.
  QSet<QString> m_requestedNames;
  // Finished images by preset name, reused for presets added later.
  QHash<QString, QImage> m_renderedThumbnails;
};
