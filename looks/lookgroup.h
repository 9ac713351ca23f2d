#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QModelIndex>
#include <QString>

#include "model/expandablegroup.h"

class Look;
class QXmlStreamReader;

// A named, expandable list of looks: a catalogue group or a folder of ".cube" files. By default the group
// does not own its looks and only removeLook deletes one; a group told to own them (setOwnsLooks) also
// deletes those it still lists when it goes, as the window's groups and the favourites do.
class LookGroup : public ExpandableGroup {
  Q_OBJECT

public:
  // A collapsed group whose "user" name is `name`, even when empty.
  explicit LookGroup(const QString &name = QString(), QObject *parent = nullptr);
  ~LookGroup() override;

  // A parentless group of the ".cube" files directly in base + "/" + folder, named after the folder
  // without its first component.
  static LookGroup *fromFolder(const QString &baseFolder, const QString &folder, const QString &prefix);
  // Reads one catalogue "group" element; the reader is left behind its end (or in its error state).
  static LookGroup *fromXml(QXmlStreamReader &reader, const QString &baseFolder, const QString &folder,
                            const QString &prefix);

  // The entry of the language as given (a null language is not the interface language), else "user",
  // else "en", else the smallest key.
  QString localizedName(const QString &lang) const override;
  QMap<QString, QString> names() const { return m_names; }

  QList<Look *> looks() const { return m_looks; }
  void addLook(Look *look);
  // The look under role UserRole + 1 of the index, when this group lists it: removed, announced, deleted.
  void removeLook(const QModelIndex &index);
  void setOwnsLooks(bool owns) { m_ownsLooks = owns; }

  static constexpr int ItemRole = Qt::UserRole + 1;

signals:
  void lookAdded(Look *look);
  void lookRemoved(const QModelIndex &index);

private:
  QMap<QString, QString> m_names;
  QList<Look *> m_looks;
  bool m_ownsLooks = false;
};

Q_DECLARE_METATYPE(LookGroup *)
