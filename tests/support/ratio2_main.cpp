#include <gtest/gtest.h>

#include <QApplication>

#include "environment/environment.h"

// Tests on a screen of device pixel ratio 2, headless, with the high-DPI set-up of the programs.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");
  Environment::enableHighDpi();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
