#pragma once

#include <QList>
#include <QStandardItemModel>

class LookGroup;

// One row per look group, children per look; the groups stay owned by whoever scanned them.
class LooksModel : public QStandardItemModel {
  Q_OBJECT

public:
  explicit LooksModel(QObject *parent = nullptr);

  void setLookGroups(const QList<LookGroup *> &groups);
  QList<LookGroup *> lookGroups() const { return m_groups; }

private:
  QList<LookGroup *> m_groups;
};
