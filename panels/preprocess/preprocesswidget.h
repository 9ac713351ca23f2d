#pragma once

#include <QList>

#include "panels/base/generictoolwidget.h"

class LookGroup;

class PreprocessWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit PreprocessWidget(QWidget *parent = nullptr);

  // Keeps the input look groups for the panel's look choice.
  void setLutGroups(const QList<LookGroup *> &groups) { m_lutGroups = groups; }
  QList<LookGroup *> lutGroups() const { return m_lutGroups; }

signals:
  void changed(bool moving);

private:
  QList<LookGroup *> m_lutGroups;
};
