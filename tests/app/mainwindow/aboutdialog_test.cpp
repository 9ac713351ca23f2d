/*
 * Checks the about box in two ways: built directly with a name and a version, so that its size,
 * flags, texts and pictures can be read, and opened by the main window's button, where it runs
 * modally and has to be closed from a timer.
 */
#include <QLabel>

#include "app/mainwindow/aboutdialog.h"
#include "tests/app/mainwindow/windowfixture.h"

namespace {

TEST_F(WindowTest, AboutBoxIsFixedModalAndNamesTheVersion) {
  AboutDialog dialog(QStringLiteral("Vantelo Tessara v3"), QStringLiteral("3.7.0.1609"));
  EXPECT_EQ(dialog.size(), QSize(700, 500));
  EXPECT_EQ(dialog.minimumSize(), QSize(700, 500));
  EXPECT_EQ(dialog.maximumSize(), QSize(700, 500));
  EXPECT_TRUE(dialog.isModal());
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Vantelo Tessara v3"));
  EXPECT_EQ(dialog.findChild<QLabel *>("labelTitle")->text(), QStringLiteral("Vantelo Tessara v3"));
  EXPECT_TRUE(dialog.findChild<QLabel *>("labelVersion")->text().endsWith(QStringLiteral("3.7.0.1609")));
  EXPECT_FALSE(dialog.findChild<QLabel *>("label_3")->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_FALSE(dialog.findChild<QLabel *>("label_2")->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(dialog.accessibleName(), QStringLiteral("AboutDialog"));
  EXPECT_EQ(dialog.findChild<QLabel *>("label_4")->accessibleName(), QStringLiteral("AboutDialog/label_4"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QDir().mkpath(VTL_GRAB_DIR);
  EXPECT_TRUE(dialog.grab().save(QStringLiteral(VTL_GRAB_DIR "/about.png")));
}

TEST_F(WindowTest, AboutButtonRunsTheBoxModally) {
  TestWindow *window = showWindow();
  QString seen;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto *dialog = qobject_cast<AboutDialog *>(QApplication::activeModalWidget())) {
      seen = dialog->windowTitle();
      dialog->close();
    }
  });
  // The click below does not return while the box runs its own event loop, so the timer must
  // already be running; every 20 ms it looks for the box from inside that loop.
  closer.start(20);
  QTest::mouseClick(window->ui()->aboutButton, Qt::LeftButton);
  EXPECT_EQ(seen, QStringLiteral("About Vantelo Tessara v3"));
  // The window must not keep the closed box as a child, or one more would pile up with each click.
  EXPECT_EQ(window->findChildren<AboutDialog *>().size(), 0);
}

} // namespace
