#pragma once

#include "panels/base/generictoolwidget.h"

namespace Ui {
class JobPostprocessingWidget;
}

// What the owner does to the post-processing background of the open photos.
enum class JobPostrpocessAction {
  SyncAllToCurrent = 0,
  SyncAllToRGB = 1,
  SyncAllToAverage = 2,
  UnsyncAll = 3,
  SyncOne = 4,
  UnsyncOne = 5
};

// Six buttons that only report which background synchronisation was asked for.
class JobPostprocessingWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit JobPostprocessingWidget(QWidget *parent = nullptr);
  ~JobPostprocessingWidget() override;

signals:
  void jobPostprocessingAction(JobPostrpocessAction action);

private slots:
  void on_jobPostprocessingRadioButton_toggled(bool checked);
  void on_helpButton_clicked();
  void on_syncAllToCurrentButton_clicked();
  void on_syncAllToRGBButton_clicked();
  void on_syncAllToAverageButton_clicked();
  void on_UnSyncAllButton_clicked();
  void on_syncOneButton_clicked();
  void on_unsyncOneButton_clicked();

private:
  Ui::JobPostprocessingWidget *m_ui;
};

Q_DECLARE_METATYPE(JobPostrpocessAction)
