/*
 * Tests the makeup panel together with the swatch samplers and HSB controls that edit its colours.
 * Input arrives as real mouse and key events; PanelOwner keeps the parameters and records each
 * announced move, and the tests compare the stored type and colour with what the widgets show
 * after the reload. A colour is either a palette swatch, stored with its row as the type, or a
 * free colour, stored as type 4 with no row selected. The later tests drive the samplers and the
 * HSB widget without the panel.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/qvtlparams.h"
#include "panels/beautify/blushwidget.h"
#include "panels/beautify/foundationwidget.h"
#include "panels/beautify/hsbcolorwidget.h"
#include "panels/beautify/makeupwidget.h"
#include "platform/params/vtlparams.h"
#include "tests/panels/beautifyfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// Packs an expected colour with full alpha, the form in which the panel stores it: argb(0x11,
// 0x22, 0x33) is 0xFF112233.
std::uint32_t argb(int r, int g, int b) {
  return static_cast<std::uint32_t>(qRgba(r, g, b, 255));
}

// Clicks a swatch of an unfolded sampler, as the user does.
void clickSwatch(ColorSamplerWidget *sampler, int row) {
  // The button toggles, so clicking it while the list is open would fold the list and the swatch
  // click would miss.
  if (!sampler->showButton()->isChecked())
    QTest::mouseClick(sampler->showButton(), Qt::LeftButton);
  QListView *list = sampler->colorList();
  const QRect rect = list->visualRect(list->model()->index(row, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

class MakeupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before the first use of QSettings, so that the clear follows the move of the user
    // folders.
    moveUserFoldersInto(m_root);
    QSettings().clear();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new MakeupWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("makeupWidget"));
    layout->addWidget(m_panel);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }

  // Finds a named child of the panel. A missing one is reported by name, but null is still
  // returned, because an ASSERT cannot be used in a function that returns a value.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  static QVTLParams makeupOn() {
    QVTLParams params;
    params.block(0).bGroupMakeup = true;
    params.block(0).fbSkinToningOn = true;
    params.block(0).fbBlushOn = true;
    return params;
  }

  TempDir m_root;
  // Declared after m_root and so destroyed before it. The window owns the panel as its Qt parent,
  // which is why m_panel is a plain pointer.
  std::unique_ptr<QWidget> m_window;
  MakeupWidget *m_panel = nullptr;
};

TEST_F(MakeupTest, EachFoundationSwatchStoresItsTypeAndColour) {
  struct Swatch {
    int row;
    std::uint32_t colour;
  };
  // The row doubles as the stored type. Row 4 shares its type with free colours, so after the
  // reload it can stay selected only because setting the colour already shown leaves the row
  // alone.
  const Swatch swatches[] = {{0, argb(246, 213, 211)},
                             {1, argb(214, 155, 146)},
                             {2, argb(252, 136, 110)},
                             {3, argb(176, 84, 73)},
                             {4, argb(228, 144, 112)}};
  PanelOwner<MakeupWidget> owner(m_panel, makeupOn());
  auto *sampler = child<FoundationWidget>("skinSampler");
  auto *hsv = child<HsbColorWidget>("skinHsv");
  for (const Swatch &swatch : swatches) {
    owner.moves.clear();
    clickSwatch(sampler, swatch.row);
    // A click is one finished change: a single move with the flag false, where the steps of a drag
    // report true.
    ASSERT_EQ(owner.moves, QList<bool>{false}) << swatch.row;
    EXPECT_EQ(owner.params.block(0).fbSkinToningType, swatch.row);
    EXPECT_EQ(owner.params.block(0).colorSkinToning, swatch.colour) << swatch.row;
    EXPECT_EQ(sampler->currentRow(), swatch.row) << "the reload keeps the clicked swatch";
    EXPECT_EQ(hsv->currentColor().rgb(), QColor::fromRgba(swatch.colour).rgb());
  }
}

TEST_F(MakeupTest, DefaultsShowWarmAndTheNextFillWritesWarm) {
  QVTLParams in;
  m_panel->loadParams(&in);
  EXPECT_EQ(child<FoundationWidget>("skinSampler")->currentRow(), 2);
  // Starts as a copy of what was loaded. The fill must leave type 2 with the palette colour of row
  // 2, while the blush colour passes through unchanged.
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).fbSkinToningType, 2);
  EXPECT_EQ(out.block(0).colorSkinToning, argb(252, 136, 110));
  EXPECT_EQ(out.block(0).colorBlush, in.block(0).colorBlush);
}

TEST_F(MakeupTest, AnHsbDragStoresAFreeColourThatTheReloadKeepsWhereTheUserLeftIt) {
  PanelOwner<MakeupWidget> owner(m_panel, makeupOn());
  auto *sampler = child<FoundationWidget>("skinSampler");
  auto *hue = m_panel->findChild<SliderWrapper *>(QStringLiteral("hSlider"));
  auto *saturation = m_panel->findChild<SliderWrapper *>(QStringLiteral("sSlider"));
  ASSERT_NE(hue, nullptr);
  const int hueBefore = hue->value();
  // Two steps of one drag, each of which has to be announced as a move still in progress.
  moveHandleTo(hue, hueBefore + 40);
  moveHandleTo(hue, hueBefore + 80);
  ASSERT_EQ(owner.moves, (QList<bool>{true, true}));
  // Reads back where the handle landed instead of assuming hueBefore + 80; the checks below build
  // on this value.
  const int hueAfter = hue->value();
  EXPECT_NE(hueAfter, hueBefore);
  EXPECT_EQ(owner.params.block(0).fbSkinToningType, 4);
  const QColor stored = QColor::fromRgba(owner.params.block(0).colorSkinToning);
  // The stored colour must be the one the three sliders describe together, so it is rebuilt from
  // their values.
  EXPECT_EQ(
      stored.rgb(),
      QColor::fromHsv(
          hueAfter, saturation->value(),
          child<HsbColorWidget>("skinHsv")->findChild<SliderWrapper *>(QStringLiteral("bSlider"))->value())
          .rgb());
  EXPECT_EQ(sampler->currentRow(), -1) << "a free colour is no swatch";
  EXPECT_TRUE(sampler->currentColorLabel()->styleSheet().contains(
      QStringLiteral("rgb(%1, %2, %3)").arg(stored.red()).arg(stored.green()).arg(stored.blue())));
  // Eight-bit RGB cannot hold every hue exactly, so sliders set again from the stored colour could
  // jump to a neighbouring value under the user's hand.
  EXPECT_EQ(hue->value(), hueAfter) << "the reload leaves the slider where the user put it";

  // A further fill without new input must not alter the type or the colour.
  QVTLParams again = owner.params;
  m_panel->fillParams(&again);
  EXPECT_EQ(again.block(0).fbSkinToningType, 4);
  EXPECT_EQ(again.block(0).colorSkinToning, owner.params.block(0).colorSkinToning);
}

TEST_F(MakeupTest, AToningTypeOutsideTheSwatchesKeepsThePresetsColour) {
  // 7 and -1 match no row and 4 marks a free colour. All three load without a selected swatch and
  // are written back as 4, so a loaded 7 becomes 4 while its colour stays (10, 120, 200).
  for (const int type : {7, -1, 4}) {
    QVTLParams in = makeupOn();
    in.block(0).fbSkinToningType = type;
    in.block(0).colorSkinToning = argb(10, 120, 200);
    m_panel->loadParams(&in);
    EXPECT_EQ(child<FoundationWidget>("skinSampler")->currentRow(), -1) << type;
    QVTLParams out = in;
    m_panel->fillParams(&out);
    EXPECT_EQ(out.block(0).fbSkinToningType, 4) << type;
    EXPECT_EQ(out.block(0).colorSkinToning, argb(10, 120, 200)) << type;
  }
}

TEST_F(MakeupTest, BlushColourIsWrittenOnEveryFillAndAFillBeforeAnyLoadWritesBlack) {
  QVTLParams out = makeupOn();
  // Nothing has been loaded, so both samplers still hold black, and the fill writes that over the
  // values already in the parameters.
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).colorBlush, argb(0, 0, 0));
  EXPECT_EQ(out.block(0).colorSkinToning, argb(0, 0, 0));

  QVTLParams in = makeupOn();
  in.block(0).fbBlushOn = false;
  // Alpha is zero here and the blush switch is off. The fill writes the colour all the same, with
  // alpha raised to full: 0x00112233 becomes 0xFF112233.
  in.block(0).colorBlush = 0x00112233u;
  m_panel->loadParams(&in);
  EXPECT_EQ(child<BlushWidget>("blushSampler")->currentRow(), -1);
  out = in;
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).colorBlush, argb(0x11, 0x22, 0x33)) << "stored opaque";
}

TEST_F(MakeupTest, MAloneFoldsThePanelAndNoChordTakesTheSaveKey) {
  auto *show = child<QToolButton>("showButton");
  // M belongs to the panel's actions alone. Qt treats one key on two shortcuts in the same window
  // as ambiguous and triggers neither.
  EXPECT_TRUE(show->shortcut().isEmpty());
  for (const QAction *action : m_panel->actions())
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_M));
  // Shortcuts fire only in the active window, so the window is activated before the key is sent.
  QApplication::setActiveWindow(m_window.get());
  QTest::keyClick(m_window.get(), Qt::Key_M);
  EXPECT_FALSE(show->isChecked());
  // The folded state is also saved. The fallback is true, so a setting that was never written
  // fails the check.
  EXPECT_FALSE(QSettings().value(QStringLiteral("ShowMakeupTool"), true).toBool());
}

TEST(ColorSamplerTest, SwatchClicksAnnounceOnceAndSettersNever) {
  FoundationWidget foundation;
  foundation.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&foundation));
  QSignalSpy picked(&foundation, &ColorSamplerWidget::currentColorChanged);
  clickSwatch(&foundation, 3);
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).value<QColor>(), QColor(176, 84, 73));
  EXPECT_EQ(foundation.currentRow(), 3);
  EXPECT_TRUE(foundation.currentColorLabel()->styleSheet().startsWith(
      QStringLiteral("background-color: rgb(176, 84, 73)")));

  foundation.setCurrentColor(QColor(176, 84, 73));
  EXPECT_EQ(foundation.currentRow(), 3) << "the colour already shown changes nothing";
  foundation.setCurrentColor(QColor(252, 136, 110));
  EXPECT_EQ(foundation.currentRow(), -1) << "a set colour is no swatch, even one of the palette";
  // Row 7 is past the five swatches: the sampler falls back to black with no row selected.
  foundation.setCurrentRow(7);
  EXPECT_EQ(foundation.currentColor(), QColor(Qt::black));
  EXPECT_EQ(foundation.currentRow(), -1);

  BlushWidget blush;
  blush.setCurrentRow(2);
  EXPECT_EQ(blush.currentColor(), QColor(232, 135, 116));
  EXPECT_TRUE(blush.colorList()->model()->index(0, 0).data(Qt::DisplayRole).toString().isNull());
  EXPECT_EQ(foundation.colorList()->model()->index(0, 0).data(Qt::DisplayRole).toString(),
            QStringLiteral("White"));
  // Still the one click from above: none of the three setter calls on this sampler emitted the
  // signal.
  EXPECT_EQ(picked.count(), 1);
}

TEST(ColorSamplerTest, EscFoldsTheOpenListBeforeTheWindowCancels) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *foundation = new FoundationWidget(&window);
  layout->addWidget(foundation);
  // The window's own Esc, as the main window's cancel.
  QAction cancel(&window);
  cancel.setShortcut(QKeySequence(Qt::Key_Escape));
  cancel.setShortcutContext(Qt::WindowShortcut);
  window.addAction(&cancel);
  QSignalSpy cancels(&cancel, &QAction::triggered);
  window.show();
  QApplication::setActiveWindow(&window);
  // Needed for the focus check below, since an inactive window has no focus widget, and for the
  // window's shortcut to fire.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QTest::mouseClick(foundation->showButton(), Qt::LeftButton);
  ASSERT_TRUE(foundation->colorList()->isVisible());
  QWidget *focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // Sent to the focus widget and not to the window, which is the way a real key press arrives. The
  // open list must use up the key before the window's shortcut sees it.
  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_FALSE(foundation->colorList()->isVisible());
  EXPECT_FALSE(foundation->showButton()->isChecked());
  EXPECT_EQ(cancels.count(), 0);
  // With the list folded, Esc is the window's again.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
  EXPECT_EQ(cancels.count(), 1);
}

TEST(HsbColorTest, SettingAColourIsSilentAndATypedValueAnnouncesTheColour) {
  HsbColorWidget hsb;
  hsb.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hsb));
  QSignalSpy announced(&hsb, &HsbColorWidget::currentColorChanged);
  hsb.setCurrentColor(QColor(128, 128, 128));
  auto *h = hsb.findChild<SpinBoxWrapper *>(QStringLiteral("hSpinBox"));
  auto *s = hsb.findChild<SpinBoxWrapper *>(QStringLiteral("sSpinBox"));
  auto *b = hsb.findChild<SpinBoxWrapper *>(QStringLiteral("bSpinBox"));
  // Grey has no hue, and QColor reports -1 for it; the spin box shows 0 instead. Saturation is 0
  // and brightness 128.
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(s->value(), 0);
  EXPECT_EQ(b->value(), 128);
  EXPECT_EQ(announced.count(), 0);

  hsb.setCurrentColor(QColor(255, 0, 0));
  h->setFocus();
  // Selecting the old text makes the typed digits replace it. Each digit may announce a colour of
  // its own, so only the last announcement is checked: pure red moved to hue 120 is pure green.
  h->selectAll();
  QTest::keyClicks(h, QStringLiteral("120"));
  ASSERT_FALSE(announced.isEmpty());
  const QColor last = announced.last().at(0).value<QColor>();
  EXPECT_FALSE(announced.last().at(1).toBool());
  EXPECT_EQ(last.rgb(), QColor(0, 255, 0).rgb());
  EXPECT_EQ(hsb.findChild<SliderWrapper *>(QStringLiteral("hSlider"))->value(), 120);
}

} // namespace
