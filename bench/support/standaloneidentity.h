#pragma once

#include <QString>

#include "environment/environment.h"

namespace benchsupport {

// The standalone window's name, plug-in folder, data folders and formats, as its start gives them.
inline void useStandaloneIdentity() {
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara v3"),
                                      QStringLiteral("3.7.0.1609"));
  Environment::setAppId("Vantelo Tessara v3");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  Environment::createDataFolders();
  Environment::setSupportedFormats(
      {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("bmp"), QStringLiteral("png")});
}

} // namespace benchsupport
