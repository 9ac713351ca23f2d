/*
 * Fills a new StartupOptions record from the caller's photos and caption, and takes the preload
 * ratio from the settings, or 3 when none is stored.
 */
#include "hostedition/windowoptions.h"

#include <QSettings>

#include "app/mainwindow/startupoptions.h"

StartupOptions *windowOptions(const QStringList &files, const QString &presetCaption) {
  auto *options = new StartupOptions;
  options->files = files;
  options->startPresetName = presetCaption;
  options->presetFromOptions = true;
  options->hideRawAdjustments = true;
  options->preloadSizeRatio = QSettings().value(QStringLiteral("preloadSizeRatio"), 3).toInt();
  return options;
}
