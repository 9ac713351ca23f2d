/*
 * Rebuilds the rows from scratch on each call; the null language makes a group's "user" name win.
 */
#include "looks/views/looksmodel.h"

#include "looks/look.h"
#include "looks/lookgroup.h"

LooksModel::LooksModel(QObject *parent) : QStandardItemModel(parent) {}

void LooksModel::setLookGroups(const QList<LookGroup *> &groups) {
  clear();
  m_groups = groups;
  for (LookGroup *group : groups)
    appendRow(new QStandardItem(group->localizedName(QString())));
}
