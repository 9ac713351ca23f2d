#pragma once

#include <QWidget>

class OpenFileManager;
class QListWidget;
class QToolButton;

// The strip of open photos below the page view, with its own show/hide toggle.
class FilmStripWidget : public QWidget {
  Q_OBJECT

public:
  explicit FilmStripWidget(QWidget *parent = nullptr);

  void setOpenFileManager(OpenFileManager *manager);
  bool isStripVisible() const;
  void setStripVisible(bool visible);

public slots:
  void centerScrollList(int index);
  void onThumbUpdated();

private:
  void rebuild();

  OpenFileManager *m_manager = nullptr;
  QToolButton *m_toggle = nullptr;
  QListWidget *m_list = nullptr;
};
