#include <QToolButton>

#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/finedetail.h"

namespace {

// The part of `widget` in the grab of `top`, in logical pixels.
QRect within(const QWidget *widget, const QWidget *top, int inset = 0) {
  return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()).adjusted(inset, inset, -inset, -inset);
}

// Icons are drawn at the screen's resolution: stretched from one pixel per logical pixel, as they were,
// they looked soft beside the text on a high-density screen.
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

} // namespace
