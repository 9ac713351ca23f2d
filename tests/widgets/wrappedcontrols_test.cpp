/*
 * Sends synthetic mouse, key and wheel input to Qt widgets and their helpers, or calls them
 * directly, and checks what they signal, draw and pass on. Small functions build the events,
 * locate a slider's handle and turn recorded signals into lists that compare in one step. Mouse
 * and wheel events go through sendEvent, so their handlers have finished before the next line
 * runs. Children belong to a window on the stack and go with it at the end of a test. A
 * QApplication has to exist before the tests run, since widgets cannot be built without one.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "tests/support/tempdir.h"
#include "widgets/rightalignedcombobox.h"
#include "widgets/doublespinboxwrapper.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"
#include "widgets/svgiconcache.h"
#include "widgets/treecombobox.h"
#include "widgets/wheeleventfilter.h"
#include "widgets/widgeteventfilter.h"

namespace {

// A slider and a spin box paired by signature, as the panels' forms pair them.
struct Pair {
  // Declared first because the two members below take its address while they are being built; as
  // their parent it also deletes them.
  QWidget window;
  SliderWrapper *slider = new SliderWrapper(&window);
  SpinBoxWrapper *spin = new SpinBoxWrapper(&window);

  Pair() {
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(slider);
    layout->addWidget(spin);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 100);
    spin->setRange(0, 100);
    // These two connections form a ring. It stops after one hop because setValue does not signal
    // the value again, which SetValueAndPairingsAreSilent checks.
    QObject::connect(slider, SIGNAL(valueChanged(int)), spin, SLOT(setValue(int)));
    QObject::connect(spin, SIGNAL(valueChanged(int)), slider, SLOT(setValue(int)));
    window.resize(300, 40);
    // Showing the window applies the layout, so the slider has its real size before a test derives
    // pixel positions from it.
    window.show();
  }
};

// The buttons argument is the state after the event, so a release passes NoButton although the
// left button is still named as the one that changed.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Asks the style where the handle is, since that depends on the style's own metrics. The option is
// filled by hand because QSlider's initStyleOption is protected. The result holds only for the
// slider's current value and size.
QPoint handleCentre(QSlider *slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  return slider->style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
      .center();
}

QList<QPair<int, bool>> reports(const QSignalSpy &spy) {
  QList<QPair<int, bool>> out;
  for (const QList<QVariant> &args : spy)
    out.append({args.at(0).toInt(), args.at(1).toBool()});
  return out;
}

TEST(SliderWrapper, HandleDragReportsMovingAndEndsWithSlidingStopped) {
  Pair pair;
  pair.slider->setValue(10);
  QSignalSpy changes(pair.slider, SIGNAL(valueChanged(int, bool)));
  QSignalSpy stopped(pair.slider, &SliderWrapper::slidingStopped);
  // Taken after setValue(10), as the handle sits elsewhere for another value and a press beside it
  // would not start a drag.
  const QPoint start = handleCentre(pair.slider);
  sendMouse(pair.slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(pair.slider, QEvent::MouseMove, start + QPoint(40, 0), Qt::LeftButton);
  sendMouse(pair.slider, QEvent::MouseMove, start + QPoint(80, 0), Qt::LeftButton);
  sendMouse(pair.slider, QEvent::MouseButtonRelease, start + QPoint(80, 0), Qt::NoButton);
  ASSERT_FALSE(changes.isEmpty());
  for (const auto &report : reports(changes))
    EXPECT_TRUE(report.second);
  EXPECT_GT(pair.slider->value(), 10);
  EXPECT_EQ(pair.spin->value(), pair.slider->value());
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_FALSE(pair.slider->isMoving());
}

TEST(SliderWrapper, GrooveClickReportsNotMoving) {
  Pair pair;
  pair.slider->setValue(0);
  QSignalSpy changes(pair.slider, SIGNAL(valueChanged(int, bool)));
  QSignalSpy stopped(pair.slider, &SliderWrapper::slidingStopped);
  // At value 0 the handle is at the left end, so a point 3 pixels from the right edge lies on the
  // groove.
  const QPoint far(pair.slider->width() - 3, pair.slider->height() / 2);
  sendMouse(pair.slider, QEvent::MouseButtonPress, far, Qt::LeftButton);
  sendMouse(pair.slider, QEvent::MouseButtonRelease, far, Qt::NoButton);
  ASSERT_FALSE(changes.isEmpty());
  for (const auto &report : reports(changes))
    EXPECT_FALSE(report.second);
  EXPECT_EQ(stopped.count(), 0);
}

TEST(SliderWrapper, DoubleClickRestoresDefaultOnceAndSpinFollows) {
  Pair pair;
  pair.slider->setValue(37);
  // Set separately, because setValue on the slider is silent and leaves the spin box where it was.
  pair.spin->setValue(37);
  pair.slider->setDefaultValue(50);
  QSignalSpy changes(pair.slider, SIGNAL(valueChanged(int, bool)));
  QSignalSpy spinChanges(pair.spin, SIGNAL(valueChanged(int, bool)));
  QSignalSpy doubleClicks(pair.slider, &SliderWrapper::sliderDoubleClicked);
  sendMouse(pair.slider, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(reports(changes), (QList<QPair<int, bool>>{{50, false}}));
  EXPECT_EQ(pair.spin->value(), 50);
  EXPECT_TRUE(spinChanges.isEmpty());
  EXPECT_EQ(doubleClicks.count(), 1);

  // At the default, and without one, only the double-click itself is reported.
  sendMouse(pair.slider, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
  pair.slider->setDefaultValue(QVariant());
  pair.slider->setValue(20);
  sendMouse(pair.slider, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
  // Still the one report of 50: neither the double-click at 50, nor setValue(20), nor the
  // double-click with the default cleared adds another.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(doubleClicks.count(), 3);
  EXPECT_EQ(pair.slider->value(), 20);
}

TEST(SliderWrapper, SetValueAndPairingsAreSilent) {
  Pair pair;
  QSignalSpy sliderChanges(pair.slider, SIGNAL(valueChanged(int)));
  QSignalSpy spinChanges(pair.spin, SIGNAL(valueChanged(int)));
  pair.slider->setValue(44);
  pair.spin->setValue(12);
  EXPECT_EQ(pair.slider->value(), 44);
  EXPECT_EQ(pair.spin->value(), 12);
  EXPECT_TRUE(sliderChanges.isEmpty());
  EXPECT_TRUE(spinChanges.isEmpty());

  // A typed or stepped value is reported once, as moving, and the slider follows silently.
  QSignalSpy reportsOfSpin(pair.spin, SIGNAL(valueChanged(int, bool)));
  QSignalSpy reportsOfSlider(pair.slider, SIGNAL(valueChanged(int, bool)));
  // From 12 one step gives 13; the slider then goes from 44 to 13 through the connection, without
  // a report of its own.
  pair.spin->stepUp();
  EXPECT_EQ(reports(reportsOfSpin), (QList<QPair<int, bool>>{{13, true}}));
  EXPECT_EQ(pair.slider->value(), 13);
  EXPECT_TRUE(reportsOfSlider.isEmpty());
}

// Records the wheel events that reach it from its children.
class WheelSink : public QWidget {
public:
  int wheels = 0;

protected:
  void wheelEvent(QWheelEvent *event) override {
    ++wheels;
    event->accept();
  }
};

// A value field holding the focus (after typing a value, or when a dialog gives the focus back to it) leaves
// the window's undo and redo keys to the window; its own text undo would swallow them.
TEST(SpinBoxWrappers, LeaveTheWindowsUndoAndRedoKeysToTheWindow) {
  QWidget window;
  auto *layout = new QHBoxLayout(&window);
  auto *spin = new SpinBoxWrapper(&window);
  auto *decimal = new DoubleSpinBoxWrapper(&window);
  layout->addWidget(spin);
  layout->addWidget(decimal);
  auto *undo = new QAction(&window);
  undo->setShortcut(QKeySequence::Undo);
  auto *redo = new QAction(&window);
  redo->setShortcut(QKeySequence::Redo);
  window.addAction(undo);
  window.addAction(redo);
  QSignalSpy undone(undo, &QAction::triggered);
  QSignalSpy redone(redo, &QAction::triggered);
  window.show();
  QApplication::setActiveWindow(&window);
  // Window shortcuts fire only in the active window, so without this wait the key checks would
  // depend on timing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  for (QAbstractSpinBox *field : {static_cast<QAbstractSpinBox *>(spin), static_cast<QAbstractSpinBox *>(decimal)}) {
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("7"));
    // Both fields share the two actions, so the second round starts from counts of 1 and has to
    // compare with these.
    const int undoneBefore = undone.count();
    const int redoneBefore = redone.count();
    // The platform's own keys, as the actions take them: the offscreen platform's are not the desktop's.
    QTest::keySequence(field, undo->shortcut());
    QTest::keySequence(field, redo->shortcut());
    EXPECT_EQ(undone.count(), undoneBefore + 1) << field->metaObject()->className();
    EXPECT_EQ(redone.count(), redoneBefore + 1) << field->metaObject()->className();
    // Typing still goes to the field.
    EXPECT_TRUE(field->text().contains(QLatin1Char('7'))) << field->metaObject()->className();
  }
}

void spontaneousWheel(QWidget *widget) {
  const QPoint pos(widget->width() / 2, widget->height() / 2);
  // The angle is in eighths of a degree: 120 / 8 = 15 degrees, one notch of an ordinary wheel,
  // turned away from the user.
  QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::sendEvent(widget, &wheel);
}

TEST(WheelEventFilter, UnfocusedSliderIgnoresTheWheelAndTheParentGetsIt) {
  WheelSink parent;
  auto *slider = new SliderWrapper(&parent);
  slider->setOrientation(Qt::Horizontal);
  slider->setRange(0, 100);
  slider->setValue(50);
  slider->setGeometry(0, 0, 200, 30);
  auto *other = new QWidget(&parent);
  other->setFocusPolicy(Qt::StrongFocus);
  WheelEventFilter filter;
  slider->installEventFilter(&filter);
  parent.resize(200, 60);
  parent.show();
  QApplication::setActiveWindow(&parent);
  other->setFocus();

  spontaneousWheel(slider);
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(parent.wheels, 1);

  // With focus the wheel moves it: slidingStopped first, then a moving report.
  slider->setFocus();
  ASSERT_TRUE(slider->hasFocus());
  // Both signals write into one list, because separate spies would give counts but not which came
  // first. The overload has to be named, since valueChanged exists with one and with two
  // arguments.
  QStringList order;
  QObject::connect(slider, &SliderWrapper::slidingStopped, [&] { order << QStringLiteral("stopped"); });
  QObject::connect(slider, QOverload<int, bool>::of(&SliderWrapper::valueChanged), [&](int, bool moving) {
    order << (moving ? QStringLiteral("moving") : QStringLiteral("still"));
  });
  spontaneousWheel(slider);
  EXPECT_NE(slider->value(), 50);
  EXPECT_EQ(order, (QStringList{QStringLiteral("stopped"), QStringLiteral("moving")}));
}

TEST(WidgetEventFilter, CallsBackWithTheFirstWidgetOfItsGroupOnly) {
  QWidget first, second, stranger;
  WidgetEventFilter filter({QEvent::MouseButtonRelease});
  filter.addWidgets({&first, &second});
  QWidget *seen = nullptr;
  filter.setCallback([&](QWidget *w) {
    seen = w;
    return true;
  });
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Calling the filter directly exposes its return value, where true tells Qt to stop the event.
  // The event is for the second widget, yet the callback gets the first of the group.
  EXPECT_TRUE(filter.eventFilter(&second, &release));
  EXPECT_EQ(seen, &first);
  // Cleared so that a leftover pointer cannot hide a wrong call: the press is of an unlisted type,
  // and the stranger is not in the group.
  seen = nullptr;
  EXPECT_FALSE(filter.eventFilter(&second, &press));
  EXPECT_FALSE(filter.eventFilter(&stranger, &release));
  EXPECT_EQ(seen, nullptr);
}

TEST(SvgIconCache, DrawsReadableSvgOnceParsedAndRefusesTheRest) {
  TempDir dir;
  const QString good = QString::fromStdString(dir.file("dot.svg"));
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
             "<rect width='10' height='10' fill='#ff0000'/></svg>");
  file.close();
  QImage canvas(10, 10, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  SvgIconCache *cache = SvgIconCache::instance();
  // The cache is shared by the whole process and may already hold renderers, so growth is
  // measured: two paints of one file add exactly one.
  const int before = cache->rendererCount();
  EXPECT_TRUE(cache->paint(good, QRect(0, 0, 10, 10), &painter));
  EXPECT_TRUE(cache->paint(good, QRect(0, 0, 10, 10), &painter));
  EXPECT_EQ(cache->rendererCount(), before + 1);
  EXPECT_FALSE(cache->paint(QStringLiteral(":/nothing/missing.svg"), QRect(0, 0, 10, 10), &painter));
  EXPECT_FALSE(cache->paint(QStringLiteral("dot.png"), QRect(0, 0, 10, 10), &painter));
  painter.end();
  EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
}

TEST(TreeComboBox, OpensTheFirstGroupAndFindsChildrenById) {
  QWidget window;
  auto *combo = new TreeComboBox(&window);
  auto *model = new QStandardItemModel(combo);
  for (const char *name : {"Sky", "Foliage"}) {
    auto *group = new QStandardItem(QString::fromLatin1(name));
    for (int i = 0; i < 2; ++i) {
      auto *look = new QStandardItem(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i));
      // The id differs from the label: the second look of the second group is labelled "Foliage 1"
      // and has the id "Foliage-1".
      look->setData(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(i), Qt::UserRole);
      group->appendRow(look);
    }
    model->appendRow(group);
  }
  combo->setModel(model);
  window.show();
  auto *tree = static_cast<QTreeView *>(combo->view());
  combo->showPopup();
  EXPECT_TRUE(tree->isExpanded(model->index(0, 0)));
  combo->hidePopup();
  tree->collapse(model->index(0, 0));
  // With Sky closed and Foliage open, the next popup must leave Sky closed, so the first group is
  // not forced open on each showing.
  tree->expand(model->index(1, 0));
  combo->showPopup();
  EXPECT_FALSE(tree->isExpanded(model->index(0, 0)));
  combo->hidePopup();

  // The looks are one level below the groups, so a match without MatchRecursive would see only Sky
  // and Foliage.
  const QModelIndex found = combo->findIndex(QStringLiteral("Foliage-1"), Qt::UserRole, Qt::MatchRecursive);
  ASSERT_TRUE(found.isValid());
  combo->selectIndex(found);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Foliage 1"));
  EXPECT_FALSE(combo->findIndex(QStringLiteral("missing"), Qt::UserRole, Qt::MatchRecursive).isValid());
}

// Columns of the image where the two pictures differ.
QList<int> differingColumns(const QImage &a, const QImage &b) {
  QList<int> columns;
  for (int x = 0; x < a.width(); ++x) {
    for (int y = 0; y < a.height(); ++y) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        columns << x;
        break;
      }
    }
  }
  return columns;
}

TEST(RightAlignedComboBox, DrawsItsTextAtTheRightAndNothingWhenEditableOrEmpty) {
  RightAlignedComboBox combo;
  combo.addItems({QString(), QStringLiteral("Group")});
  combo.resize(240, 28);
  combo.setCurrentIndex(0);
  // The empty entry gives a picture without text, so what differs from it later is the text alone.
  const QImage empty = combo.grab().toImage();
  combo.setCurrentIndex(1);
  const QImage withText = combo.grab().toImage();
  const QList<int> columns = differingColumns(empty, withText);
  ASSERT_FALSE(columns.isEmpty());
  EXPECT_GT(columns.first(), combo.width() / 2);

  // An editable combo leaves its text to its line edit.
  combo.setEditable(true);
  // The line edit would draw the text itself and make the pictures differ; hidden, it leaves only
  // what the combo paints.
  combo.lineEdit()->hide();
  combo.setCurrentIndex(0);
  const QImage editableEmpty = combo.grab().toImage();
  combo.setCurrentIndex(1);
  EXPECT_TRUE(differingColumns(editableEmpty, combo.grab().toImage()).isEmpty());
}

} // namespace
