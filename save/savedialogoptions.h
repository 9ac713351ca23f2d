#pragma once

#include <QString>

struct ExportOptions {
  bool bResize = false;
  int iResizeMode = 0;
  float fJpegQuality = 0.9f;
  int iColorSpace = 0;
};

// The save dialog's options, passed by value and copied whole.
struct SaveDialogOptions {
  int iSaveLocationOption = 0;
  bool bSubFolder = false;
  int iPresetFileNameOption = 0;
  int iOverwriteMode = 0;
  int iSaveTypeOption = 0;
  int iSaveColorSpaceOption = 0;
  QString sSubfolder;
  QString sCustomName;
  QString sCustomSaveLocation;
  ExportOptions exportOptions;
};
