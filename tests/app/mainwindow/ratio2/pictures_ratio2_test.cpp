#include <QLabel>
#include <QToolButton>

#include "app/mainwindow/aboutdialog.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/finedetail.h"

namespace {

// The part of `widget` in the grab of `top`, in logical pixels.
QRect within(const QWidget *widget, const QWidget *top, int inset = 0) {
  return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()).adjusted(inset, inset, -inset, -inset);
}

// Icons and pictures are drawn at the screen's resolution: stretched from one pixel per logical pixel, as
// they were, they looked soft beside the text on a high-density screen.
TEST_F(WindowTest, ViewButtonIconsAreDrawnAtTheScreensResolution) {
  TestWindow *window = showWindow();
  ASSERT_EQ(window->devicePixelRatioF(), 2.0);
  const QImage grab = window->grab().toImage();
  for (QToolButton *button : {window->ui()->singleViewButton, window->ui()->doubleViewButton}) {
    SCOPED_TRACE(button->objectName().toStdString());
    // Inside the button's frame: the icon alone.
    EXPECT_GT(pixelsWithFineDetail(grab, within(button, window, 4)), 10);
  }
}

TEST_F(WindowTest, AboutBoxPicturesAreDrawnAtTheScreensResolution) {
  AboutDialog dialog(QStringLiteral("Vantelo Tessara v3"), QStringLiteral("3.7.0.1609"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QImage grab = dialog.grab().toImage();
  for (const char *name : {"label_3", "label_2"}) {
    SCOPED_TRACE(name);
    const QLabel *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr);
    EXPECT_GT(pixelsWithFineDetail(grab, within(label, &dialog)), 50);
  }
  // The product icon: 128 x 128 on the screen, with a pixel for every device pixel.
  const QPixmap icon = dialog.findChild<QLabel *>("label_3")->pixmap(Qt::ReturnByValue);
  EXPECT_EQ(icon.size() / icon.devicePixelRatio(), QSize(128, 128));
  EXPECT_EQ(icon.size(), QSize(256, 256));
}

} // namespace
