/*
 * Checks the trash can that the preset delegate draws at the right end of a row: where it lies,
 * when it shows and what a click on it does. Rows are painted straight into a picture, and mouse
 * events go straight to editorEvent(), so no view is needed. The tests take their indexes from a
 * model filled from the manager's groups, one read-only and one the user's, because only the
 * user's rows may be deleted.
 */
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include "browsers/presets/presetdelegate.h"
#include "browsers/presets/presetmodel.h"
#include "tests/browsers/presets/presetviewsfixture.h"

namespace {

class PresetDelegateTest : public PresetViewsFixture {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    addBuiltinGroup(QStringLiteral("Built In"), {QStringLiteral("Auto")});
    addUserGroup(QStringLiteral("Travel"), {QStringLiteral("Beach")}, 1);
    loadManager();
    // The model is filled after loadManager(), since it shows the groups the manager holds at this
    // moment.
    m_model.setGroups(m_manager->groups());
  }

  QStyleOptionViewItem option(QStyle::State state) const {
    QStyleOptionViewItem option;
    option.rect = m_row;
    option.state = QStyle::State_Enabled | state;
    return option;
  }

  // The painted row, for a state, as an image.
  QImage paint(const QModelIndex &index, QStyle::State state) {
    QImage image(m_row.size() + QSize(0, 0), QImage::Format_ARGB32);
    // Black is the background that drawnIn() compares with, so the two have to change together.
    image.fill(Qt::black);
    QPainter painter(&image);
    m_delegate.paint(&painter, option(state), index);
    return image;
  }

  // Whether anything was drawn inside the trash can's rectangle.
  static bool drawnIn(const QImage &image, const QRect &rect) {
    // The last row and column of a QRect belong to it, hence <= in both loops. The rectangle has
    // to lie within the picture, as a pixel outside it has no valid colour and would count as
    // drawn.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        if (image.pixelColor(x, y) != QColor(Qt::black))
          return true;
      }
    }
    return false;
  }

  // Sends a press and a release to the same point of a selected row and returns whether the
  // delegate took them. Both must get the same answer, or the view would see half a click.
  bool click(const QModelIndex &index, const QPoint &at) {
    const QStyleOptionViewItem opt = option(QStyle::State_Selected);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const bool pressTaken = m_delegate.editorEvent(&press, &m_model, opt, index);
    const bool releaseTaken = m_delegate.editorEvent(&release, &m_model, opt, index);
    EXPECT_EQ(pressTaken, releaseTaken);
    return releaseTaken;
  }

  // A row 300 wide ends at x = 299, because QRect::right() is left + width - 1; the expected
  // geometry is counted from there.
  QRect m_row{0, 0, 300, 27};
  PresetModel m_model;
  PresetDelegate m_delegate;
};

TEST_F(PresetDelegateTest, TheTrashCanGeometryFollowsTheRowHeight) {
  // The can covers x = 276..293 and stops one pixel above the row's bottom.
  EXPECT_EQ(PresetDelegate::buttonRect(m_row), QRect(299 - 18 - 5, 0, 18, 26));
  // The clickable part starts at the same x but runs on to 298 and takes the full height of 27.
  EXPECT_EQ(PresetDelegate::clickableRect(m_row), QRect(299 - 18 - 5, 0, 23, 27));
}

TEST_F(PresetDelegateTest, TheTrashCanShowsOnHoverOrSelectionOfDeletableRowsOnly) {
  const QRect can = PresetDelegate::buttonRect(m_row);
  const QModelIndex beach = m_model.indexOfPreset(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  const QModelIndex travel = m_model.groupIndexByName(QStringLiteral("Travel"));
  const struct {
    const char *name;
    QModelIndex index;
    QStyle::State state;
    bool shown;
  } cases[] = {
      {"preset, idle", beach, QStyle::State_None, false},
      {"preset, hovered", beach, QStyle::State_MouseOver, true},
      {"preset, selected", beach, QStyle::State_Selected, true},
      {"group, hovered", travel, QStyle::State_MouseOver, true},
      {"built-in preset, selected",
       m_model.indexOfPreset(preset(QStringLiteral("Built In"), QStringLiteral("Auto"))),
       QStyle::State_Selected, false},
      {"read-only group, hovered", m_model.groupIndexByName(QStringLiteral("Built In")),
       QStyle::State_MouseOver, false},
  };
  for (const auto &c : cases) {
    // The row's own selection and hover painting is the style's; only the can is looked for, on a row
    // whose text is too short to reach it.
    EXPECT_EQ(drawnIn(paint(c.index, c.state), can.adjusted(2, 2, -2, -2)), c.shown) << c.name;
  }
}

TEST_F(PresetDelegateTest, AClickOnTheCanOrJustRightOfItDeletesElsewhereSelects) {
  QSignalSpy presets(&m_delegate, &PresetDelegate::requestDeletePreset);
  QSignalSpy groups(&m_delegate, &PresetDelegate::requestDeleteGroup);
  const QRect can = PresetDelegate::buttonRect(m_row);
  const QModelIndex beach = m_model.indexOfPreset(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  EXPECT_TRUE(click(beach, can.center()));
  // can.right() is 293, so this is x = 298, the last column that still counts as the can.
  EXPECT_TRUE(click(beach, QPoint(can.right() + 5, can.center().y())));
  // At x = 273 the click misses the can by three pixels and is left to the view, which can then
  // select the row.
  EXPECT_FALSE(click(beach, QPoint(can.left() - 3, can.center().y())));
  EXPECT_FALSE(click(beach, QPoint(20, 10)));
  // Two clicks made four events, all of them taken, yet only two requests: press and release
  // together ask once.
  ASSERT_EQ(presets.count(), 2);
  EXPECT_EQ(presets.at(0).at(0).value<QSharedPointer<Preset>>(),
            preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  EXPECT_TRUE(click(m_model.groupIndexByName(QStringLiteral("Travel")), can.center()));
  ASSERT_EQ(groups.count(), 1);
  EXPECT_EQ(groups.at(0).at(0).value<PresetGroup *>(), group(QStringLiteral("Travel")));
  // Read-only rows pass the click on.
  EXPECT_FALSE(
      click(m_model.indexOfPreset(preset(QStringLiteral("Built In"), QStringLiteral("Auto"))), can.center()));
  EXPECT_FALSE(click(m_model.groupIndexByName(QStringLiteral("Built In")), can.center()));
  // The counts have not moved since the clicks on the read-only rows, so those clicks were neither
  // taken nor turned into a request.
  EXPECT_EQ(presets.count(), 2);
  EXPECT_EQ(groups.count(), 1);
}

} // namespace
