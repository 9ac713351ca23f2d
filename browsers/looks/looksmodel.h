#pragma once

#include <QImage>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QVariant>

#include "document/thumbnailinfo.h"
#include "platform/params/lutkey.h"

class Look;
class LookGroup;
class QVTLPlatform;
class ThumbnailProcessor;

// One top-level row per look group and one child row per look; the groups stay owned by whoever
// scanned them. Steers one thumbnail renderer per photo and renders only the looks of opened groups.
class LooksModel : public QStandardItemModel {
  Q_OBJECT

public:
  static constexpr int ItemRole = Qt::UserRole + 1;

  explicit LooksModel(QObject *parent = nullptr);
  ~LooksModel() override;

  void setGroups(const QList<LookGroup *> &groups);
  QList<LookGroup *> groups() const { return m_groups; }
  void appendGroupItem(LookGroup *group, int row);
  void appendLookItem(Look *look, QStandardItem *groupItem);
  void removeGroup(LookGroup *group);

  QModelIndex groupIndexByName(const QString &name) const;
  QModelIndex groupIndex(const LookGroup *group) const;
  QModelIndex lookIndexInGroup(const Look *look, const QModelIndex &groupIndex) const;
  QList<QModelIndex> lookIndexesById(const QString &id) const;
  QModelIndex indexOfLook(const Look *look) const;
  QList<QModelIndex> openGroupIndexes() const;

  QModelIndex currentLook() const { return m_currentLook; }
  // Group rows are never a look: they clear the current look instead.
  void setCurrentLook(const QModelIndex &index);

  void setLookFavorite(const QModelIndex &index, bool favorite);
  void setThumbnail(const QModelIndex &index, const QImage &thumbnail, bool loading);
  void clearThumbnails();
  QList<ThumbnailInfo> thumbnailRequests(const QList<QModelIndex> &groupIndexes) const;
  static ThumbnailInfo thumbnailRequest(const Look *look);
  // The 16 bytes that a look id's 32 hexadecimal digits spell; all zero for any other text.
  static LutKey lookKey(const QString &id);

  void resetThumbnailProcessor(QVTLPlatform *sourcePlatform);
  void setThumbnailImage(const QString &filePath, QVTLPlatform *sourcePlatform);
  QSharedPointer<ThumbnailProcessor> thumbnailProcessor() const { return m_renderer; }

  static Look *lookAt(const QModelIndex &index);
  static LookGroup *groupAt(const QModelIndex &index);

signals:
  void currentLookChanged();

public slots:
  void groupStatusChanged(const QModelIndex &groupIndex, bool open);
  void setThumbnailAsync(const QVariant &uid, const QImage &thumbnail, const QString &filePath,
                         bool loadingIndicator);
  QList<ThumbnailInfo> imageLoaded();
  void removeLook(const QModelIndex &index);
  QModelIndex addLook(Look *look);

private:
  void showSourceImage(const QModelIndex &groupIndex);
  // Every look row: a null thumbnail and the given loading indicator.
  void setAllThumbnails(bool loading);
  void showNoPicture();

  QList<LookGroup *> m_groups;
  QSharedPointer<ThumbnailProcessor> m_renderer;
  // Bumped with each renderer, so results of a released one are told apart even for the same path.
  int m_generation = 0;
  QSet<QPersistentModelIndex> m_requestedGroups;
  QPersistentModelIndex m_currentLook;
};
