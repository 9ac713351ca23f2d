#pragma once

#include <QList>

#include "panels/base/generictoolwidget.h"

class GlobalOperationsManager;
class ImageArea;
class LookGroup;

class GraduatedFilterWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit GraduatedFilterWidget(QWidget *parent = nullptr);

  // Handed to the centre-point picker, which pushes its own apply/cancel handler.
  void setGlobalOperationsManager(GlobalOperationsManager *manager) { m_operations = manager; }
  GlobalOperationsManager *globalOperationsManager() const { return m_operations; }
  void setSkyLookGroups(const QList<LookGroup *> &groups) { m_skyGroups = groups; }
  void setFoliageLookGroups(const QList<LookGroup *> &green, const QList<LookGroup *> &brown) {
    m_greenGroups = green;
    m_brownGroups = brown;
  }
  QList<LookGroup *> skyLookGroups() const { return m_skyGroups; }
  QList<LookGroup *> greenFoliageLookGroups() const { return m_greenGroups; }
  QList<LookGroup *> brownFoliageLookGroups() const { return m_brownGroups; }
  ImageArea *activeImageArea() const { return m_activeArea; }

public slots:
  void activeImageAreaChanged(int idxOnPage, ImageArea *newArea, ImageArea *oldArea);

signals:
  void changed(bool moving);
  void maskChanging();
  void maskChangeFinished();

private:
  GlobalOperationsManager *m_operations = nullptr;
  ImageArea *m_activeArea = nullptr;
  QList<LookGroup *> m_skyGroups;
  QList<LookGroup *> m_greenGroups;
  QList<LookGroup *> m_brownGroups;
};
