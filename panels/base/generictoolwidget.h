#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

// The base of every tool panel: a group header that folds the panel's body, and the automatic collapse
// switch that the main window fans out to the panels.
class GenericToolWidget : public QWidget {
  Q_OBJECT

public:
  GenericToolWidget(const QString &title, QWidget *parent);

  bool autoCollapse() const { return m_autoCollapse; }
  // Each panel collapses itself here when its automatic collapse is on.
  virtual void applyAutoCollapse() {}

public slots:
  void setAutoCollapse(bool on);

protected:
  void showEvent(QShowEvent *event) override;
  QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

private:
  QPushButton *m_header = nullptr;
  QWidget *m_body = nullptr;
  QVBoxLayout *m_bodyLayout = nullptr;
  bool m_autoCollapse = false;
};
