/*
 * Draws the new-preset dialog and its icon strip under the program's style sheet and font, in four
 * languages, and fails when a control's text, the initials or an icon is cut. Each run loads the
 * look and one translation before the manager, builds a dialog on that manager, shows it and
 * processes events before measuring, because geometry read before the layout has settled would be
 * stale. Pictures of the dialog and the strip are saved along the way so that a failure can also
 * be judged by eye.
 */
#include <memory>
#include <string>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTranslator>

#include "browsers/presets/newpresetdialog.h"
#include "browsers/presets/preseticonchooserwidget.h"
#include "tests/browsers/presets/presetviewsfixture.h"
#include "tests/support/programlook.h"
#include "tests/support/textfit.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so these calls must stay outside
// the unnamed namespace below.
static void registerLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// How much ink a picture holds: the sum of its alpha.
qint64 ink(const QImage &picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  qint64 sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      sum += qAlpha(image.pixel(x, y));
  return sum;
}

// The new-preset dialog under the program's style sheet and font, in the language of the parameter, with
// no group of the user's yet: the group box offers "My Presets".
class NewPresetDialogLookTest : public PresetViewsFixture,
                                public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    // Registration comes first: the translation further down is loaded from a resource path.
    registerLookResources();
    m_look = std::make_unique<ProgramLook>();
    ASSERT_TRUE(m_look->loaded());
    // A failed assertion here skips the test body, but googletest still runs TearDown, which then
    // removes a translator that was never installed; Qt accepts that.
    ASSERT_TRUE(
        m_language.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(GetParam()))));
    QCoreApplication::installTranslator(&m_language);
    loadManager();
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&m_language);
    m_look.reset();
    PresetViewsFixture::TearDown();
  }

  std::unique_ptr<ProgramLook> m_look;
  QTranslator m_language;
};

TEST_P(NewPresetDialogLookTest, ShowsTheGroupAndTheInitialsWhole) {
  NewPresetDialog dialog(m_manager.get(), true);
  dialog.show();
  QApplication::processEvents();
  // Saving a picture creates no folders, and mkpath also succeeds when the folder is already
  // there.
  QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  EXPECT_TRUE(dialog.grab().save(QStringLiteral(VTL_GRAB_DIR "/newpresetdialog-%1.png").arg(GetParam())));
  expectControlTextsWhole(&dialog, GetParam());

  // The entry without a picture shows all of the initials' letters, as drawn on ample room.
  auto *list = dialog.findChild<QListView *>(QStringLiteral("iconList"));
  ASSERT_NE(list, nullptr);
  const QModelIndex initials = list->model()->index(0, 0);
  // The picture has the size of the entry in the list, so letters that do not fit the entry are
  // cut here too.
  QImage entry(list->visualRect(initials).size(), QImage::Format_ARGB32_Premultiplied);
  entry.fill(Qt::transparent);
  {
    QPainter painter(&entry);
    QStyleOptionViewItem option;
    option.rect = entry.rect();
    option.state = QStyle::State_Enabled;
    list->itemDelegate()->paint(&painter, option, initials);
  }
  // This font has to match the one the delegate draws the initials with; another weight or size
  // there shows up below as a difference in ink.
  QFont font = QGuiApplication::font();
  font.setWeight(QFont::Bold);
  font.setPixelSize(15);
  QImage whole(120, 60, QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  {
    QPainter painter(&whole);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(whole.rect(), Qt::AlignCenter, QStringLiteral("ABC"));
  }
  // Without this check a font that draws nothing would pass, as 0 compared with 0.
  ASSERT_GT(ink(whole), 0);
  // Only sums are compared, so the place of the letters does not matter. The tolerance is one
  // fiftieth: with an ink of 100000 the entry may differ by 2000.
  EXPECT_NEAR(ink(entry), ink(whole), ink(whole) / 50) << GetParam();
  entry.save(QStringLiteral(VTL_GRAB_DIR "/newpresetdialog-initials-%1.png").arg(GetParam()));
}

// Every entry in the strip's view shows its icon whole: none is cut at the edge.
void expectNoIconInPart(const QListView *list, const std::string &where) {
  const QRect viewport = list->viewport()->rect();
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    QRect icon(QPoint(), list->iconSize());
    icon.moveCenter(list->visualRect(list->model()->index(row, 0)).center());
    // Entries scrolled wholly out of view are skipped. In a viewport 300 wide, an icon at 280..315
    // fails, while one at 300..335 does not count.
    if (icon.intersects(viewport)) {
      EXPECT_TRUE(viewport.contains(icon)) << where << ": entry " << row << " at " << icon.x() << ".."
                                           << icon.right() << " in " << viewport.width();
    }
  }
}

// The values are the suffixes of the translation files. The instantiation also covers the test
// defined after it, since googletest combines tests and parameters at start-up.
INSTANTIATE_TEST_SUITE_P(Languages, NewPresetDialogLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace

TEST_P(NewPresetDialogLookTest, TheIconListShowsNoEntryInPartAtOpeningAndAtItsEnd) {
  NewPresetDialog dialog(m_manager.get(), true);
  dialog.show();
  QApplication::processEvents();
  auto *list = dialog.findChild<QListView *>(QStringLiteral("iconList"));
  ASSERT_NE(list, nullptr);
  const int count = list->model()->rowCount();
  ASSERT_GT(count, 1);
  expectNoIconInPart(list, "dialog");
  // The strip alone at other widths of the dialog's.
  PresetIconChooserWidget strip;
  strip.show();
  // A view may put off laying out its items after a resize, so events are processed before each
  // measurement.
  for (const int width : {300, 413, 517, 640}) {
    strip.resize(width, strip.height());
    QApplication::processEvents();
    expectNoIconInPart(strip.iconList(), std::to_string(width));
  }
  QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  list->grab().save(QStringLiteral(VTL_GRAB_DIR "/newpresetdialog-iconlist-open-%1.png").arg(GetParam()));
  const QRect viewport = list->viewport()->rect();
  const QModelIndex first = list->model()->index(0, 0);
  EXPECT_TRUE(viewport.contains(list->visualRect(first))) << list->visualRect(first).y() << " in " << viewport.height();
  const QModelIndex last = list->model()->index(count - 1, 0);
  list->scrollTo(last);
  // scrollTo only has to bring the entry into view; pushing the bar to its maximum checks the very
  // end of its range. visualRect is in viewport coordinates, so it follows the scrolling.
  list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  const QRect shown = list->visualRect(last);
  EXPECT_TRUE(viewport.contains(shown)) << "last entry " << shown.x() << "," << shown.y() << " " << shown.width()
                                        << "x" << shown.height() << " in " << viewport.width() << "x"
                                        << viewport.height();
  QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  list->grab().save(QStringLiteral(VTL_GRAB_DIR "/newpresetdialog-iconlist-end-%1.png").arg(GetParam()));
}
