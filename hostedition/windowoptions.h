#pragma once

#include <QString>
#include <QStringList>

struct StartupOptions;

// The start-up options of both edit windows: the host's form (no RAW panel), the given photos, and the
// start preset named by the caption, or the remembered one when the caption is empty. The caller owns the
// record until the window takes it.
StartupOptions *windowOptions(const QStringList &files, const QString &presetCaption);
