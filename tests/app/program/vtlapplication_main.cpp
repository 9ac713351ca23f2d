#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "environment/environment.h"
#include "singleinstance/application/vtlapplication.h"

// The program's tests run inside the program's own application object, with user folders of their own.
int main(int argc, char **argv) {
  QTemporaryDir root;
  for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
    qputenv(name, root.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara v3 tests"),
                                      QStringLiteral("3.7.0.1609"));
  VTLApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
