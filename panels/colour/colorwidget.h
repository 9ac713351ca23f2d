#pragma once

#include <QList>

#include "panels/base/generictoolwidget.h"

class LookGroup;

class ColorWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit ColorWidget(QWidget *parent = nullptr);

  void setSkyLookGroups(const QList<LookGroup *> &groups) { m_skyGroups = groups; }
  void setFoliageLookGroups(const QList<LookGroup *> &green, const QList<LookGroup *> &brown) {
    m_greenGroups = green;
    m_brownGroups = brown;
  }
  QList<LookGroup *> skyLookGroups() const { return m_skyGroups; }
  QList<LookGroup *> greenFoliageLookGroups() const { return m_greenGroups; }
  QList<LookGroup *> brownFoliageLookGroups() const { return m_brownGroups; }

signals:
  void changed(bool moving);

private:
  QList<LookGroup *> m_skyGroups;
  QList<LookGroup *> m_greenGroups;
  QList<LookGroup *> m_brownGroups;
};
