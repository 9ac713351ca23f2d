#pragma once

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

#include "app/mainwindow/mainwindow.h"
#include "save/savedialogoptions.h"

class QProgressDialog;
class VtlSaveFilesTask;

// The standalone program's window: drops, files handed over by the desktop, and the save flow.
class VTLMainWindow : public MainWindow {
  Q_OBJECT

public:
  VTLMainWindow(StartupOptions *startupOptions, QWidget *parent = nullptr);
  ~VTLMainWindow() override;

public slots:
  void openFile(const QString &fileName);
  void slotApplyActivated();
  void slotCancelActivated();
  void saveFiles(QList<SharedVtlImage> images, bool forceDialog);
  void saveFiles(QList<SharedVtlImage> images);
  void showProgress(int filesCount);
  void updateProgress();
  void onPresetGenerated(QSharedPointer<Preset> preset, bool cropOn);
  void closeProgress(QList<SharedVtlImage> savedImages, QList<QString> savedPaths, int failedCount);

protected:
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  // The task that saves; a test puts its own in place.
  virtual QSharedPointer<VtlSaveFilesTask> createSaveTask(const QList<SharedVtlImage> &images,
                                                          const SaveDialogOptions &options);

private:
  void startSaveTask(const SaveDialogOptions &options, const QList<SharedVtlImage> &images);
  void showSaveResult(const QList<SharedVtlImage> &savedImages, int failedCount);
  // The open photos with changes since they were opened or last saved.

  QProgressDialog *m_progressDialog = nullptr;
  QSharedPointer<VtlSaveFilesTask> m_saveTask;
  QStringList m_pendingFiles;
  bool m_openScheduled = false;
  // The photos of the running save, so that a cancelled save can say how many it skipped.
  int m_saveCount = 0;
  int m_tasksStarted = 0;
  // A close asked for a save first: the window closes once that save has ended well.
  bool m_closeAfterSave = false;
};
