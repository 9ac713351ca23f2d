#pragma once

#include <QMetaType>
#include <QString>

#include "platform/params/exportoptions.h"

// The save dialog's choices, passed by value and copied whole. The codes are those kept in the settings.
struct SaveDialogOptions {
  // 0 the source photo's own folder, 1 the custom folder.
  int saveLocationOption = 0;
  bool subFolder = false;
  // 0 "<Filename>_Vantelo", 1 "<Custom>-<counter>", 2 "<Filename><Custom>".
  int presetFileNameOption = 0;
  // 0 replace, 1 keep both, 2 ask.
  int overwriteMode = 0;
  // 0 JPEG, 1 TIFF 8 bits, 2 TIFF 16 bits, 3 and 4 RAW to TIFF (8 or 16 bits) and JPEG for the rest.
  int saveTypeOption = 0;
  int saveColorSpaceOption = 0;
  QString customSaveLocation;
  QString subfolder;
  QString customName;
  ExportOptions exportOptions;
};

Q_DECLARE_METATYPE(SaveDialogOptions)
