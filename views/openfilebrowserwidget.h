#pragma once

#include <memory>

#include <QStringList>
#include <QWidget>

namespace Ui {
class OpenFileBrowserWidget;
}

// The slim bar over the photos: the open files by name, "3 of 12" and the previous and next page buttons.
// It mirrors the open-image list and sends the user's choices back as requests.
class OpenFileBrowserWidget : public QWidget {
  Q_OBJECT

public:
  explicit OpenFileBrowserWidget(QWidget *parent = nullptr);
  ~OpenFileBrowserWidget() override;

public slots:
  void setCurrentFileIndex(int index);
  void setOpenFiles(QStringList openFiles, bool bAppend);

signals:
  void filenameComboBoxChanged(int index);
  void requestSetCurrentFileIndex(int index);
  void requestNextPage();
  void requestPreviousPage();

private:
  void addEntry(const QString &path);
  void showCounter(int index);

  std::unique_ptr<Ui::OpenFileBrowserWidget> m_ui;
  QStringList m_openFiles;
};
