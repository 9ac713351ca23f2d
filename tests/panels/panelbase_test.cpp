/*
 * Exercises what the base classes give every tool panel, mostly through TestPanel: switching a
 * greyed control on by clicking it, naming children when shown, and filling a look combo box
 * without announcing changes. The last test follows help pages from the setting to the desktop,
 * with UrlCatcher standing in as the handler so that nothing is opened.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "panels/base/generictoolwidget.h"
#include "tests/panels/testpanel.h"
#include "tests/panels/urlcatcher.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"

namespace {

class PanelBaseTest : public ::testing::Test {
protected:
  void SetUp() override { moveUserFoldersInto(m_root); }
  TempDir m_root;
};

// Delivers a lone release straight to the widget. A disabled QWidget ignores mouse input in its
// own event handler, but event filters still see it, so the panel can react to a click on a greyed
// control.
void release(QWidget *widget) {
  QMouseEvent event(QEvent::MouseButtonRelease, QPointF(4, 4), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::sendEvent(widget, &event);
}

TEST_F(PanelBaseTest, AReleaseOnAGreyedSliderSwitchesGroupAndFeatureOnAndIsConsumed) {
  TestPanel panel;
  panel.show();
  QSignalSpy sliderChanges(panel.featureSlider, SIGNAL(valueChanged(int)));
  release(panel.featureSlider);
  EXPECT_TRUE(panel.groupSwitchButton->isChecked());
  EXPECT_TRUE(panel.featureCheckBox->isChecked());
  EXPECT_TRUE(panel.featureSlider->isEnabled());
  // The release that enables the slider must not move it as well: the value stays at 30 and no
  // valueChanged is emitted.
  EXPECT_EQ(panel.featureSlider->value(), 30);
  EXPECT_TRUE(sliderChanges.isEmpty());

  // With the feature already on, a click on the check box only switches the group.
  panel.groupSwitchButton->setChecked(false);
  release(panel.featureCheckBox);
  EXPECT_TRUE(panel.groupSwitchButton->isChecked());
  EXPECT_TRUE(panel.featureCheckBox->isChecked());
}

TEST_F(PanelBaseTest, WithoutAutoEnableGreyedControlsStayOff) {
  TestPanel panel;
  // The same release as in the test before, but now neither the group nor the feature may switch
  // on.
  panel.setAutoEnable(false);
  panel.show();
  release(panel.featureSlider);
  EXPECT_FALSE(panel.groupSwitchButton->isChecked());
  EXPECT_FALSE(panel.featureCheckBox->isChecked());
}

TEST_F(PanelBaseTest, ShowNamesEveryChildAfterThePanel) {
  TestPanel panel;
  panel.show();
  EXPECT_EQ(panel.accessibleName(), QStringLiteral("testWidget"));
  // Child names are the panel's name, a slash and the child's own object name.
  EXPECT_EQ(panel.featureSlider->accessibleName(), QStringLiteral("testWidget/featureSlider"));
  EXPECT_EQ(panel.groupSwitchButton->accessibleName(), QStringLiteral("testWidget/testRadioButton"));
}

TEST_F(PanelBaseTest, LookComboFillsSilentlyWithTheNoneKeyFirst) {
  TestPanel panel;
  LookGroup sky(QStringLiteral("Sky")), empty(QStringLiteral("Empty"));
  QList<Look *> looks;
  for (const char *name : {"Blue.cube", "Dusk.cube", "Storm.cube"}) {
    looks << Look::fromFile(QString(), QStringLiteral("sky"), QString::fromLatin1(name), QString());
    sky.addLook(looks.last());
  }
  QSignalSpy changes(&panel, &TestPanel::changed);
  EXPECT_TRUE(panel.fill({&sky}, true));
  // Three looks plus the None row. None takes row 0, so each look sits one row further down than
  // in its group: row 3 holds looks.at(2).
  ASSERT_EQ(panel.lookCombo->count(), 4);
  EXPECT_EQ(panel.lookCombo->itemText(0), QStringLiteral("None"));
  EXPECT_EQ(panel.lookCombo->itemData(0).toString(), QString(32, QLatin1Char('0')));
  EXPECT_EQ(panel.lookCombo->itemText(1), QStringLiteral("Blue"));
  EXPECT_EQ(panel.lookCombo->itemData(3).toString(), looks.at(2)->id());
  EXPECT_TRUE(changes.isEmpty());

  // Several groups in order in one model; an empty group gives nothing.
  EXPECT_TRUE(panel.fill({&empty, &sky}, false));
  EXPECT_EQ(panel.lookCombo->count(), 3);
  // The result tells whether a look was added, not whether the box has rows: without looks it is
  // false even when None alone is left. Each fill also replaces the rows of the one before, so the
  // count goes from 4 to 3, 0 and 1.
  EXPECT_FALSE(panel.fill({&empty}, false));
  EXPECT_EQ(panel.lookCombo->count(), 0);
  EXPECT_FALSE(panel.fill({}, true));
  EXPECT_EQ(panel.lookCombo->count(), 1);
  EXPECT_TRUE(changes.isEmpty());
  // The group was not told to own its looks, so the test deletes them, after the last fill.
  qDeleteAll(looks);
}

TEST_F(PanelBaseTest, HelpPagesOpenFromTheSettingOrBesideTheProgram) {
  // Plain http is caught too, although it must never arrive; a page wrongly opened that way would
  // show up in the catcher's list.
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "openUrl");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "openUrl");

  // With no base address set, the page is a file beside the program.
  const QUrl local = helpPageUrl(QStringLiteral("tonegroup"));
  EXPECT_TRUE(local.isLocalFile());
  EXPECT_TRUE(local.toLocalFile().endsWith(QStringLiteral("/help/v3-help-tonegroup.html")));
  EXPECT_TRUE(openHelpPage(local));

  // The base ends in a slash, and the joined address must still have just one there.
  QSettings().setValue(QStringLiteral("sHelpBaseUrl"), QStringLiteral("https://help.example.org/"));
  const QUrl web = helpPageUrl(QStringLiteral("tonegroup"));
  EXPECT_EQ(web, QUrl(QStringLiteral("https://help.example.org/assets/redirect/v3-help-tonegroup.html")));
  EXPECT_TRUE(openHelpPage(web));

  // Other schemes from the setting never reach the desktop.
  for (const char *base : {"http://help.example.org", "javascript:alert(1)", "smb://share"}) {
    QSettings().setValue(QStringLiteral("sHelpBaseUrl"), QString::fromLatin1(base));
    EXPECT_FALSE(openHelpPage(helpPageUrl(QStringLiteral("tonegroup")))) << base;
  }
  // Exactly the two accepted pages, in order; none of the refused ones was passed on.
  EXPECT_EQ(catcher.urls, (QList<QUrl>{local, web}));
  // The catcher lives on this test's stack, so its handlers are removed before it goes out of
  // scope.
  for (const char *scheme : {"file", "https", "http"})
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace
