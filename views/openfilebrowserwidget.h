#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QToolButton;

// The file combo of the status line with the previous and next page buttons.
class OpenFileBrowserWidget : public QWidget {
  Q_OBJECT

public:
  explicit OpenFileBrowserWidget(QWidget *parent = nullptr);

public slots:
  void setCurrentFileIndex(int index);
  void setOpenFiles(QStringList openFiles, bool bAppend);

signals:
  void filenameComboBoxChanged(int index);
  void requestSetCurrentFileIndex(int index);
  void requestNextPage();
  void requestPreviousPage();

private:
  QComboBox *m_combo = nullptr;
  QToolButton *m_previous = nullptr;
  QToolButton *m_next = nullptr;
};
