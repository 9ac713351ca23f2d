/*
 * Checks when a space key press is taken by the filter and when it is left to the widget. The
 * parameterised test builds one object per row and hands it straight to eventFilter, so nothing is
 * shown or focused. The last test installs the filter on the application and sends a real key
 * click to a check box.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "app/mainwindow/spacebarfilter.h"

namespace {

struct SpaceRow {
  const char *name;
  // Called in the test body, because a QWidget needs a running QApplication and the rows are only
  // data.
  std::function<QObject *()> make;
  // Expected both as eventFilter's return value and as whether the signals are emitted.
  bool consumed;
};

class SpaceBarFilterTest : public ::testing::TestWithParam<SpaceRow> {};

TEST_P(SpaceBarFilterTest, SpaceIsTakenExceptWhereTheWidgetUsesIt) {
  const SpaceRow &row = GetParam();
  std::unique_ptr<QObject> watched(row.make());
  SpaceBarFilter filter;
  QSignalSpy pressed(&filter, &SpaceBarFilter::spacePressed);
  QSignalSpy released(&filter, &SpaceBarFilter::spaceReleased);
  for (Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, modifiers, QStringLiteral(" "));
    // True from an event filter stops the event; false lets it go on to the object.
    EXPECT_EQ(filter.eventFilter(watched.get(), &press), row.consumed);
    EXPECT_EQ(filter.eventFilter(watched.get(), &release), row.consumed);
  }
  // A taken space counts once without a modifier and once with Shift, hence 2.
  EXPECT_EQ(pressed.count(), row.consumed ? 2 : 0);
  EXPECT_EQ(released.count(), row.consumed ? 2 : 0);
  // Other keys always go on.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_FALSE(filter.eventFilter(watched.get(), &other));
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, SpaceBarFilterTest,
    ::testing::Values(SpaceRow{"lineEdit", [] { return new QLineEdit; }, false},
                      SpaceRow{"comboBox", [] { return new QComboBox; }, false},
                      SpaceRow{"editableComboBoxEditor",
                               [] {
                                 auto *combo = new QComboBox;
                                 combo->setEditable(true);
                                 QObject *editor = combo->lineEdit();
                                 // Detached first, because deleting the combo box would delete its
                                 // child editor and leave the returned pointer dangling.
                                 editor->setParent(nullptr);
                                 delete combo;
                                 return editor;
                               },
                               false},
                      SpaceRow{"textEdit", [] { return new QTextEdit; }, false},
                      SpaceRow{"plainTextEdit", [] { return new QPlainTextEdit; }, false},
                      SpaceRow{"pushButton", [] { return new QPushButton; }, false},
                      SpaceRow{"radioButton", [] { return new QRadioButton; }, false},
                      SpaceRow{"checkBox", [] { return new QCheckBox; }, true},
                      SpaceRow{"slider", [] { return new QSlider; }, true},
                      SpaceRow{"toolButton", [] { return new QToolButton; }, true},
                      SpaceRow{"listView", [] { return new QListView; }, true},
                      SpaceRow{"nonWidget", [] { return new QObject; }, false}),
    [](const ::testing::TestParamInfo<SpaceRow> &param) { return std::string(param.param.name); });

TEST(SpaceBarFilterInstalled, ConsumedSpaceNeverReachesTheCheckBox) {
  SpaceBarFilter filter;
  // A filter on the application sees an event before the receiving widget does.
  qApp->installEventFilter(&filter);
  QCheckBox box;
  QSignalSpy pressed(&filter, &SpaceBarFilter::spacePressed);
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_EQ(pressed.count(), 1);
  // A check box toggles on a space click, so staying unchecked shows that the key never reached
  // it.
  EXPECT_FALSE(box.isChecked());
  qApp->removeEventFilter(&filter);
}

} // namespace
