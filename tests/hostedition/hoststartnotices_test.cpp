#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "app/mainwindow/mainwindow.h"
#include "hostedition/hoststartnotices.h"

namespace {

// A start-up notice is shown over the window's first size; the window manager then maximises the window.
// The box must end over the middle of the window as it is then, not where the small window was.
TEST(HostStartNoticesTest, ABoxStaysCentredOverItsWindowWhenTheWindowGrows) {
  QWidget window;
  window.setGeometry(40, 40, 400, 300);
  window.show();
  QApplication::processEvents();
  HostStartNotices notices;
  notices.unknownPreset(QStringLiteral("Nosuch Preset"), QStringLiteral("Intelligent Auto"));

  const auto saved = MainWindow::dialogs().messageBox;
  QPoint boxCentre;
  int shown = 0;
  MainWindow::dialogs().messageBox = [&](QMessageBox *box) {
    ++shown;
    box->show();
    QApplication::processEvents();
    window.setGeometry(0, 0, 1600, 1000);
    QApplication::processEvents();
    boxCentre = box->frameGeometry().center();
    box->hide();
    return int(QMessageBox::Ok);
  };
  notices.showOver(&window);
  MainWindow::dialogs().messageBox = saved;

  ASSERT_EQ(shown, 1);
  const QPoint windowCentre = window.frameGeometry().center();
  EXPECT_LE((boxCentre - windowCentre).manhattanLength(), 4)
      << "box at " << boxCentre.x() << "," << boxCentre.y() << ", window centre " << windowCentre.x() << ","
      << windowCentre.y();
}

} // namespace
