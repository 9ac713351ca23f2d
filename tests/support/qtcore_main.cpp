#include <gtest/gtest.h>

#include <QCoreApplication>

// Tests that need an event loop run inside one application object for the whole executable.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
