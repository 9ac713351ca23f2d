#pragma once

#include <QString>
#include <QStringList>

#include "document/preloadbudget.h"
#include "platform/io/decodedimage.h"
#include "save/jobconfiguration.h"

// What start-up hands the main window; filled by the program once and owned by the window after.
struct StartupOptions {
  QStringList files;
  QString startPresetName;
  int preloadSizeRatio = 3;
  bool preloadNeighbours = false;
  bool standaloneUi = false;
  bool presetFromOptions = false;
  bool hideRawAdjustments = false;
  // Workflows that neither program offers; they keep these values.
  bool quickCorrectWorkflow = false;
  bool sixUpView = false;
  bool removeJobPostprocessing = true;
  // Batch job sessions: File > Open and drops ask for a job's source folder, Save All saves as the job says.
  bool jobSession = false;
  // A job to start at once (only in a job session without start-up files, when it names a preset).
  JobConfiguration job;
  // Bytes the loaded photos may hold for their previews and for their full sizes; above either, the
  // photos off the page let go down to half of it.
  qint64 maxPreloadedBytes = PreloadBudget::previewBytes(machineMemoryBytes());
  qint64 maxPreloadedFullBytes = PreloadBudget::fullSizeBytes(machineMemoryBytes());
};
