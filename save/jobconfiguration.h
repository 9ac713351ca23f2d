#pragma once

#include <QDir>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class Preset;

// The upload part of a batch job. It only travels with the job record; nothing uploads.
struct JobConfigurationUpload36pix {
  QString userName;
  // Kept in the credential store by whoever asks for it, never in the settings or the log.
  QString password;
  // 0 "REGULAR", 1 "REWORK", 2 "RUSH", 3 "DIY".
  int priority = 0;
  QString orderId;
  QString server;
};
Q_DECLARE_METATYPE(JobConfigurationUpload36pix)

// A batch job: where its photos come from, how they are corrected, where the corrected files and the
// originals go.
struct JobConfiguration {
  QDir sourceFolder{QString()};
  bool includeSubfolders = false;
  QSharedPointer<Preset> preset;
  // A job handed over at start-up names its preset instead; the window looks both names up.
  QString presetGroupName;
  QString presetName;
  // 0 into outputFolder keeping the path below the source folder, 1 into the folder named outputFolder
  // inside the source folder, 2 over the originals.
  int outputMode = 0;
  QString outputFolder;
  // 0 moved to backupFolder keeping the path below the source folder, 1 moved into the folder named
  // backupFolder inside the source folder, 2 deleted, 3 left in place.
  int backupMode = 3;
  QString backupFolder;
  bool upload36pix = false;
  JobConfigurationUpload36pix uploadConfiguration;
  bool calcBG = false;
};
