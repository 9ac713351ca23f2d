#pragma once

#include <QSharedPointer>
#include <QStringList>

#include "app/mainwindow/mainwindow.h"

class Preset;
struct StartupOptions;

// The host's edit window: no save dialog; Apply corrects every open photo in place over its own file,
// remembers the preset for the next edit-in start and ends the event loop; Cancel ends it and writes
// nothing. Photos handed over by later starts are appended.
class LRMainWindow : public MainWindow {
  Q_OBJECT

public:
  // The event loop's result after an apply that left photos uncorrected.
  static constexpr int notAllCorrectedExitCode = 4;

  // Takes ownership of the options, which must not be null.
  explicit LRMainWindow(StartupOptions *startupOptions, QWidget *parent = nullptr);

  float outputQuality() const { return m_outputQuality; }
  // From the first photo an apply visits until the event loop has ended.
  bool isApplying() const { return m_applying; }
  // What the last apply or cancel ended the event loop with.
  int exitCode() const { return m_exitCode; }
  QStringList notCorrected() const { return m_notCorrected; }
  // No photo is open, or the current one is corrected on screen or failed to load.
  bool currentPhotoSettled() const;
  // Unloads every open photo and waits until the loader has let go of each.
  void unloadAndWait();

signals:
  // The apply's progress dialog now shows value out of total.
  void applyProgress(int value, int total);

public slots:
  void openFile(const QString &fileName);
  void openFiles(const QStringList &fileNames);
  void slotApplyActivated();
  void slotCancelActivated();

protected:
  // Closing with changes asks whether to apply them first.
  void closeEvent(QCloseEvent *event) override;

private:
  void waitForUnload(const SharedVtlImage &image);
  void finish(int code);

  float m_outputQuality;
  bool m_applying = false;
  int m_exitCode = 0;
  QStringList m_notCorrected;
};
