/*
 * Checks how picking a point on the photo begins and ends. A click on the picker puts a cancel
 * handler above the window's own and sets a cross as the application's override cursor;
 * cancelling, a final point or deleting the picker has to undo both. The tests watch the handler
 * stack, the cursor and the reported points together, since these are shared with the rest of the
 * window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "panels/base/globaloperationsmanager.h"
#include "panels/base/imagepointselectionwidget.h"
#include "views/imagearea.h"
#include "views/overlays/imagepointselectionmodel.h"

namespace {

bool crossCursor() {
  return QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::CrossCursor;
}

// A window with an image area, the picker and the window's own handler at the bottom of the stack.
class PickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_windowHandler.cancel = [this] { ++m_windowCancels; };
    m_manager.pushHandler(&m_windowHandler);
    m_area = new ImageArea(&m_window);
    m_picker = new ImagePointSelectionWidget(&m_window);
    m_picker->setImageArea(m_area);
    m_picker->setGlobalOperationsManager(&m_manager);
    m_window.resize(400, 300);
    m_window.show();
  }
  void TearDown() override {
    // Override cursors form a stack kept by the application, so one left by a failed test would
    // carry over into the next.
    while (QApplication::overrideCursor() != nullptr)
      QApplication::restoreOverrideCursor();
  }

  QWidget m_window;
  GlobalOperationsManager m_manager;
  GlobalOperationHandler m_windowHandler;
  int m_windowCancels = 0;
  ImageArea *m_area = nullptr;
  ImagePointSelectionWidget *m_picker = nullptr;
};

TEST_F(PickerTest, AClickPicksAndTheWindowsCancelEndsIt) {
  QTest::mouseClick(m_picker, Qt::LeftButton);
  EXPECT_TRUE(m_picker->isPicking());
  EXPECT_TRUE(crossCursor());
  EXPECT_FALSE(m_manager.top() == &m_windowHandler);
  // Only cancel is set: the window's apply does nothing while picking.
  m_manager.apply();
  EXPECT_TRUE(m_picker->isPicking());

  // The first cancel reaches only the picker's handler, hence the count of 0; with that handler
  // gone, the second reaches the window.
  m_manager.cancel();
  EXPECT_FALSE(m_picker->isPicking());
  EXPECT_FALSE(crossCursor());
  EXPECT_EQ(m_manager.top(), &m_windowHandler);
  EXPECT_EQ(m_windowCancels, 0);
  m_manager.cancel();
  EXPECT_EQ(m_windowCancels, 1);
}

TEST_F(PickerTest, ADragReportsMovingThenOneFinalPointAfterThePickingEnded) {
  QTest::mouseClick(m_picker, Qt::LeftButton);
  QList<bool> flags;
  QList<bool> pickingAtReport;
  QObject::connect(m_picker, &ImagePointSelectionWidget::selectedPointChanged, [&](QPointF, bool moving) {
    flags << moving;
    // Either leftover, the picking state or the cursor, makes the entry true, so the closing false
    // shows that both were gone before the final report.
    pickingAtReport << (m_picker->isPicking() || crossCursor());
  });
  // What the point layer does on press, move and release.
  m_picker->model()->setPoint(QPointF(0.2, 0.3), true);
  m_picker->model()->setPoint(QPointF(0.4, 0.3), true);
  m_picker->model()->setPoint(QPointF(0.4, 0.3), false);
  EXPECT_EQ(flags, (QList<bool>{true, true, false}));
  EXPECT_EQ(pickingAtReport, (QList<bool>{true, true, false}));
  EXPECT_EQ(m_manager.top(), &m_windowHandler);
  EXPECT_EQ(m_picker->point(), QPointF(0.4, 0.3));
}

TEST_F(PickerTest, SetPointIsLimitedToThePhoto) {
  QSignalSpy reports(m_picker, &ImagePointSelectionWidget::selectedPointChanged);
  // Each coordinate is limited to 0..1 by itself, so (2, -1) becomes (1, 0).
  m_picker->setPoint(QPointF(2, -1));
  EXPECT_EQ(m_picker->point(), QPointF(1, 0));
  ASSERT_EQ(reports.count(), 1);
  EXPECT_TRUE(reports.at(0).at(1).toBool());
  EXPECT_FALSE(m_picker->isPicking());
}

TEST_F(PickerTest, AGoneImageAreaOrPickerLeavesNothingBehind) {
  // Deleting a child also takes it out of its parent's list, so the window does not delete the
  // area again.
  delete m_area;
  QTest::mouseClick(m_picker, Qt::LeftButton);
  EXPECT_FALSE(m_picker->isPicking());
  EXPECT_EQ(m_manager.top(), &m_windowHandler);

  auto *area = new ImageArea(&m_window);
  m_picker->setImageArea(area);
  QTest::mouseClick(m_picker, Qt::LeftButton);
  ASSERT_TRUE(crossCursor());
  delete m_picker;
  EXPECT_FALSE(crossCursor());
  EXPECT_EQ(m_manager.top(), &m_windowHandler);
  m_manager.cancel();
  EXPECT_EQ(m_windowCancels, 1);
}

} // namespace
