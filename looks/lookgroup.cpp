/*
 * Builds look groups from a folder or a catalogue element and keeps their list of looks. Both
 * factories add through addLook(), which also sets the look's back pointer; removeLook() takes a
 * look off the list and deletes it.
 */
#include "looks/lookgroup.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "looks/look.h"

LookGroup::LookGroup(const QString &name, QObject *parent) : ExpandableGroup(parent) {
  m_names.insert(QStringLiteral("user"), name);
}

LookGroup::~LookGroup() {
  if (m_ownsLooks)
    qDeleteAll(m_looks);
}

LookGroup *LookGroup::fromFolder(const QString &baseFolder, const QString &folder, const QString &prefix) {
  // The folder looks/film/warm gives the name film/warm, and the root folder itself gets an empty
  // name.
  auto *group = new LookGroup(folder.section(QLatin1Char('/'), 1));
  // Unsorted: the looks keep the order in which the file system lists them. Links are not followed, so
  // a look always is a file of the tree itself.
  const QDir dir(baseFolder + QLatin1Char('/') + folder);
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
  for (const QFileInfo &entry : entries) {
    if (entry.suffix().compare(QLatin1String("cube"), Qt::CaseInsensitive) == 0)
      group->addLook(Look::fromFile(baseFolder, folder, entry.fileName(), prefix));
  }
  return group;
}

LookGroup *LookGroup::fromXml(QXmlStreamReader &reader, const QString &baseFolder, const QString &folder,
                              const QString &prefix) {
  auto *group = new LookGroup;
  // The constructor has put in an empty "user" name, which would hide the catalogue's "en" entry.
  group->m_names.clear();
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("names"))
      Look::readNames(reader, group->m_names);
    else if (reader.name() == QLatin1String("look"))
      group->addLook(Look::fromXml(reader, baseFolder, folder, prefix));
    else
      reader.skipCurrentElement();
  }
  return group;
}

QString LookGroup::localizedName(const QString &lang) const {
  return Look::nameFromChain(m_names, lang);
}

void LookGroup::addLook(Look *look) {
  m_looks.append(look);
  look->setGroup(this);
  emit lookAdded(look);
}

void LookGroup::removeLook(const QModelIndex &index) {
  Look *look = index.data(ItemRole).value<Look *>();
  if (!look || !m_looks.removeOne(look))
    return;
  // Announced after the list has dropped the look but before the delete, so direct receivers can
  // still read it.
  emit lookRemoved(index);
  delete look;
}
