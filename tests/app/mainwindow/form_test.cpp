/*
 * Compares the built main window with written-down expectations: its actions, named widgets,
 * menus, sizes and start-up state, and the look groups its panels receive. The tables hold literal
 * object names that are looked up at run time, so renaming an object in the form makes its row
 * fail. Tests that ask isVisible() use showWindow(), because a widget is visible only when its
 * window is; the others settle for makeWindow(). Each test builds its own window, while settings
 * and the plugin folder live outside it, which matters for the order of steps in the tests that
 * touch them.
 */
#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

#include "browsers/looks/looksmodel.h"
#include "document/openfilemanager.h"
#include "looks/lookgroup.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/messagecollector.h"

namespace {

// What one action must look like in a window without photos. `text` includes the ampersand that
// marks the mnemonic key, and an empty `shortcut` means that the action has none.
struct ActionRow {
  const char *name;
  const char *text;
  const char *shortcut;
  bool enabledWithoutPhotos;
};

// Photo commands are off until a photo is open; Paste stays off until something was copied.
const ActionRow kActions[] = {
    {"actionAbout", "&About", "", true},
    {"actionOpen", "&Open...", "Ctrl+O", true},
    {"actionSync", "S&ync Settings", "Ctrl+Shift+V", false},
    {"actionCopySettings", "&Copy Settings", "Ctrl+C", false},
    {"actionPasteSettings", "&Paste Settings", "Ctrl+V", false},
    {"actionPrint", "&Print...", "Ctrl+P", false},
    {"actionSingleView", "&Single View", "Alt+1", false},
    {"actionDualView", "&Dual View", "Alt+2", false},
    {"actionFirstImage", "&First Image", "Ctrl+Shift+Left", false},
    // The view choice at start-up captions the page steps for a page of one photo.
    {"actionPreviousPage", "Previous Image", "Ctrl+Left", false},
    {"actionNextPage", "Next Image", "Ctrl+Right", false},
    {"actionLastImage", "&Last Image", "Ctrl+Shift+Right", false},
    {"actionUserManual", "User &Manual", "", true},
    {"actionGetSupport", "Get &Support", "", true},
    {"actionSave", "&Save", "Ctrl+S", false},
    {"actionSaveAs", "S&ave As...", "Ctrl+Shift+S", false},
    {"actionClose", "&Close", "Ctrl+W", false},
    {"actionCloseAll", "C&lose All", "Ctrl+Shift+W", false},
    {"actionShow_Face_Detection", "Face, Blink, Smile Detection", "Ctrl+U", true},
    {"actionSaveAll", "Sa&ve All", "Ctrl+Alt+S", false},
    // Nothing to export without a photo.
    {"actionExport_To_API", "Export To API", "", false},
};

// Goes by object name through findChild(), so a missing or renamed action stops the test at its
// row instead of being skipped.
TEST_F(WindowTest, EveryActionHasItsTextKeyAndState) {
  TestWindow *window = makeWindow();
  for (const ActionRow &row : kActions) {
    SCOPED_TRACE(row.name);
    auto *action = window->findChild<QAction *>(QString::fromLatin1(row.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
    // toString() defaults to the portable form, so "Ctrl+O" is the expected text on every
    // platform.
    EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(row.shortcut));
    EXPECT_EQ(action->isEnabled(), row.enabledWithoutPhotos);
  }
  EXPECT_TRUE(window->ui()->actionShow_Face_Detection->isCheckable());
}

// Walks one window through a photo at start, a second one opened later, a change of the current
// photo and Close all, and looks at the commands after each step.
TEST_F(WindowTest, PhotoCommandsFollowTheOpenPhotos) {
  TestWindow *window = makeWindow({photo("a.jpg")});
  EXPECT_TRUE(window->ui()->actionSave->isEnabled());
  EXPECT_TRUE(window->ui()->actionCloseAll->isEnabled());
  // An open photo is not enough for Paste: nothing has been copied yet.
  EXPECT_FALSE(window->ui()->actionPasteSettings->isEnabled());
  // Once the current photo changes, Sync needs a photo after the current one.
  window->openFiles({photo("b.jpg")}, true);
  EXPECT_FALSE(window->ui()->actionSync->isEnabled());
  // With the first of two photos current there is one after it, so the same command turns on
  // without another file being opened.
  window->openFileManager()->setCurrentFileIndex(0);
  EXPECT_TRUE(window->ui()->actionSync->isEnabled());
  window->ui()->actionCloseAll->trigger();
  EXPECT_FALSE(window->ui()->actionSave->isEnabled());
  // isHidden() looks at the widget's own flag. isVisible() would be false here in any case,
  // because the window has not been shown.
  EXPECT_FALSE(window->ui()->homeScreen->isHidden());
}

// One widget of the form with the exact class it must have; a subclass or base class does not
// count as a match.
struct WidgetRow {
  const char *name;
  const char *className;
};

// Names have to match letter by letter, odd ones included: "verticalLayout_7" is a group box here,
// and "RawAdjustmentsWidget" is an object whose class is spelled "RAWAdjustmentsWidget".
const WidgetRow kWidgets[] = {
    {"top_toolbar", "QGroupBox"},
    {"zoomOutButton", "QPushButton"},
    {"zoomInButton", "QPushButton"},
    {"zoomIcon", "QPushButton"},
    {"singleViewButton", "QToolButton"},
    {"doubleViewButton", "QToolButton"},
    {"nUpViewButton", "QToolButton"},
    {"viewResetButton", "QPushButton"},
    {"zoomLockButton", "QPushButton"},
    {"zoomToFillButton", "QPushButton"},
    {"clippingWarningButton", "QPushButton"},
    {"toggleQuickCorrectButton", "QPushButton"},
    {"presetCarousel", "PresetCarousel"},
    {"groupBox", "QGroupBox"},
    {"closeAndSaveButton", "QPushButton"},
    {"learnButton", "QPushButton"},
    {"cancelButton", "QPushButton"},
    {"saveAllButton", "QPushButton"},
    {"applyButton", "QPushButton"},
    {"left_toolbar", "QGroupBox"},
    {"groupBox_7", "QGroupBox"},
    {"navGroupBox", "QGroupBox"},
    {"showButton", "QToolButton"},
    {"pushButton", "QPushButton"},
    {"navGroupView", "QGroupBox"},
    {"label", "QLabel"},
    {"zoomSlider", "QSlider"},
    {"zoomLabel", "QLabel"},
    {"navigator", "ImageNavigator"},
    {"presetWidget", "PresetWidget"},
    {"looksViewWidget", "LooksViewWidget"},
    {"leftToolBarToggle", "QToolButton"},
    {"verticalLayout_7", "QGroupBox"},
    {"homeScreen", "QGraphicsView"},
    {"pageGridView", "PageGridView"},
    {"filmStripWidget", "FilmStripWidget"},
    {"rightToolBarToggle", "QToolButton"},
    {"right_toolbar", "QGroupBox"},
    {"histogram", "HistogramWidget"},
    {"strengthWidget", "StrengthWidget"},
    {"autoCollapseGroupBox", "QGroupBox"},
    {"autoCollapseButton", "QRadioButton"},
    {"rightToolbarScrollArea", "QScrollArea"},
    {"rightToolbarScrollAreaContents", "QWidget"},
    {"RawAdjustmentsWidget", "RAWAdjustmentsWidget"},
    {"quickCorrectWidget", "QuickCorrectWidget"},
    {"cropWidget", "CropWidget"},
    {"preprocessWidget", "PreprocessWidget"},
    {"toneWidget", "ToneWidget"},
    {"colorWidget", "ColorWidget"},
    {"detailsWidget", "DetailsWidget"},
    {"faceSelectionWidget", "FaceSelectionWidget"},
    {"eyesWidget", "EyesWidget"},
    {"faceWidget", "FaceWidget"},
    {"skinWidget", "SkinWidget"},
    {"makeupWidget", "MakeupWidget"},
    {"graduatedFilterWidget", "GraduatedFilterWidget"},
    {"looksWidget", "LooksWidget"},
    {"finishingToolsWidget", "FinishingToolsWidget"},
    {"jobPostprocessingWidget", "JobPostprocessingWidget"},
    {"statusFrame", "QFrame"},
    {"openFileBrowser", "OpenFileBrowserWidget"},
    {"undoButton", "QToolButton"},
    {"redoButton", "QToolButton"},
    {"syncButton", "QPushButton"},
    {"progressLabel", "QLabel"},
    {"aboutButton", "QPushButton"},
    {"plxButtonMainwindow", "QPushButton"},
    {"menubar", "QMenuBar"},
    {"menuFile", "QMenu"},
    {"menuEdit", "QMenu"},
    {"menuView", "QMenu"},
    {"menuHelp", "QMenu"},
};

// Tool panels name themselves once shown, so their names are looked at before the window is shown.
TEST_F(WindowTest, EveryNamedWidgetHasItsClassAndAccessibleName) {
  TestWindow *window = makeWindow();
  for (const WidgetRow &row : kWidgets) {
    SCOPED_TRACE(row.name);
    // The window's own widget, not a tool panel's child of the same name.
    QWidget *widget = nullptr;
    // The search goes through all levels, so it can return several widgets of one name, such as a
    // "label" inside a panel.
    for (QWidget *candidate : window->findChildren<QWidget *>(QString::fromLatin1(row.name))) {
      bool inPanel = false;
      // Starts at the parent, so a tool panel is not ruled out by its own class: "toneWidget" is
      // still found, and only what lies inside a panel is passed over.
      for (QWidget *up = candidate->parentWidget(); up != nullptr && !inPanel; up = up->parentWidget())
        inPanel = up->inherits("GenericToolWidget");
      if (!inPanel) {
        widget = candidate;
        break;
      }
    }
    // Also reached when each candidate lies inside a panel, so such a name counts as missing.
    ASSERT_NE(widget, nullptr);
    // className() gives the most derived class that has its own meta-object, whatever type the
    // pointer has.
    EXPECT_STREQ(widget->metaObject()->className(), row.className);
    // The accessible name is built from the object name, e.g. "MainWindow/zoomSlider".
    EXPECT_EQ(widget->accessibleName(), QStringLiteral("MainWindow/") + QString::fromLatin1(row.name));
  }
  // The window itself stays without one; just the widgets inside it carry the prefix.
  EXPECT_EQ(window->accessibleName(), QString());
}

// Turns a menu into comparable names: "-" for a separator and the object name otherwise. An action
// without a name gives an empty entry, so it still takes up its place in the order.
QStringList menuEntries(const QMenu *menu) {
  QStringList entries;
  for (const QAction *action : menu->actions())
    entries.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
  return entries;
}

// Whole lists are compared, so an extra, missing or moved entry fails just like a wrong one.
TEST_F(WindowTest, MenusHoldExactlyTheirEntriesInOrder) {
  TestWindow *window = makeWindow();
  Ui_MainWindow *ui = window->ui();
  QStringList bar;
  // Relies on each entry of the bar opening a menu, since the name is taken from that menu and not
  // from the action.
  for (const QAction *action : ui->menubar->actions())
    bar.append(action->menu()->objectName());
  EXPECT_EQ(bar, QStringList({"menuFile", "menuEdit", "menuView", "menuHelp"}));
  EXPECT_EQ(menuEntries(ui->menuFile),
            QStringList({"actionOpen", "-", "actionSave", "actionSaveAs", "actionSaveAll", "-", "actionClose",
                         "actionCloseAll", "-", "actionPrint"}));
  // Undo and redo come first; they carry no object name.
  EXPECT_EQ(menuEntries(ui->menuEdit), QStringList({"", "", "-", "actionCopySettings", "actionPasteSettings",
                                                    "actionSync", "-", "actionExport_To_API"}));
  // With no object names to go by, these two are told apart by position and shortcut. The standard
  // keys differ between platforms, so they are compared as key sequences and not as text.
  EXPECT_EQ(ui->menuEdit->actions().at(0)->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_EQ(ui->menuEdit->actions().at(1)->shortcut(), QKeySequence(QKeySequence::Redo));
  EXPECT_EQ(menuEntries(ui->menuView),
            QStringList({"actionSingleView", "actionDualView", "-", "actionFirstImage", "actionPreviousPage",
                         "actionNextPage", "actionLastImage", "-", "actionShow_Face_Detection"}));
  EXPECT_EQ(menuEntries(ui->menuHelp), QStringList({"actionAbout", "actionUserManual", "actionGetSupport"}));
}

// Covers what a window started on its own, without photos, offers: which buttons show, what they
// say and which widgets stay out of sight.
TEST_F(WindowTest, StandaloneWindowShowsItsButtonsAndTitle) {
  TestWindow *window = showWindow();
  Ui_MainWindow *ui = window->ui();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantelo Tessara"));
  EXPECT_TRUE(ui->applyButton->isVisible());
  EXPECT_EQ(ui->applyButton->text(), QStringLiteral("Save"));
  EXPECT_TRUE(ui->saveAllButton->isVisible());
  EXPECT_EQ(ui->saveAllButton->text(), QStringLiteral("Save All"));
  EXPECT_FALSE(ui->cancelButton->isVisible());
  EXPECT_TRUE(ui->cropWidget->isVisible());
  EXPECT_EQ(ui->aboutButton->text(), QStringLiteral("About v:3.7.0.1609"));
  // The casts give widgets of different classes one common type for the list.
  for (QWidget *hidden :
       {static_cast<QWidget *>(ui->nUpViewButton), static_cast<QWidget *>(ui->zoomLockButton),
        static_cast<QWidget *>(ui->toggleQuickCorrectButton), static_cast<QWidget *>(ui->closeAndSaveButton),
        static_cast<QWidget *>(ui->quickCorrectWidget), static_cast<QWidget *>(ui->jobPostprocessingWidget)})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  // -1 means that the widget is not in the layout at all, which is more than being hidden; the
  // next line checks the opposite for a panel that belongs there.
  EXPECT_EQ(ui->verticalLayout_5->indexOf(ui->jobPostprocessingWidget), -1);
  EXPECT_NE(ui->verticalLayout_5->indexOf(ui->RawAdjustmentsWidget), -1);
  // No photo: the home screen with its drop picture.
  EXPECT_TRUE(ui->homeScreen->isVisible());
  EXPECT_FALSE(ui->pageGridView->isVisible());
  // Stops before the scene is used; its single item is the drop picture.
  ASSERT_NE(ui->homeScreen->scene(), nullptr);
  EXPECT_EQ(ui->homeScreen->scene()->items().size(), 1);
}

// Both side bars keep their width while the window grows, so the extra room goes to the middle: at
// 1600 pixels the bars take 620 and leave at most 980.
TEST_F(WindowTest, RightBarStaysThreeHundredTenPixelsWide) {
  TestWindow *window = showWindow();
  for (const QSize &size : {QSize(1000, 700), QSize(1600, 1000), QSize(2400, 1400)}) {
    window->resize(size);
    // The new size reaches the layout through events, so the widths are read after these have run.
    QApplication::processEvents();
    EXPECT_EQ(window->ui()->right_toolbar->width(), 310) << size.width();
    EXPECT_EQ(window->ui()->left_toolbar->width(), 310) << size.width();
  }
}

// One button folds the navigator and the other unfolds it, and the arrow must follow in both
// directions.
TEST_F(WindowTest, NavigatorHeaderFoldsTheNavigator) {
  TestWindow *window = showWindow();
  Ui_MainWindow *ui = window->ui();
  ASSERT_TRUE(ui->navGroupView->isVisible());
  QTest::mouseClick(ui->pushButton, Qt::LeftButton);
  EXPECT_FALSE(ui->navGroupView->isVisible());
  EXPECT_EQ(ui->showButton->arrowType(), Qt::RightArrow);
  // The choice is stored at the click, not when the window closes. A QSettings made here reads the
  // same store as the application.
  EXPECT_FALSE(QSettings().value("ShowNavigator").toBool());
  QTest::mouseClick(ui->showButton, Qt::LeftButton);
  EXPECT_TRUE(ui->navGroupView->isVisible());
  EXPECT_EQ(ui->showButton->arrowType(), Qt::DownArrow);
}

// Splits the panels into ten that follow the button and six that do not, so a panel wired up by
// mistake fails as surely as a forgotten one.
TEST_F(WindowTest, AutoCollapseReachesExactlyTheTenPanels) {
  TestWindow *window = makeWindow();
  Ui_MainWindow *ui = window->ui();
  const QList<GenericToolWidget *> reached = {
      ui->colorWidget,         ui->detailsWidget,        ui->eyesWidget,
      ui->toneWidget,          ui->faceWidget,           ui->makeupWidget,
      ui->skinWidget,          ui->finishingToolsWidget, ui->graduatedFilterWidget,
      ui->RawAdjustmentsWidget};
  const QList<GenericToolWidget *> others = {ui->preprocessWidget, ui->quickCorrectWidget,
                                             ui->cropWidget,       ui->faceSelectionWidget,
                                             ui->looksWidget,      ui->jobPostprocessingWidget};
  // Start-up turned it on from the default.
  ASSERT_TRUE(ui->autoCollapseButton->isChecked());
  for (GenericToolWidget *panel : reached)
    EXPECT_TRUE(panel->autoCollapse()) << panel->objectName().toStdString();
  for (GenericToolWidget *panel : others)
    EXPECT_FALSE(panel->autoCollapse()) << panel->objectName().toStdString();
  // An auto-exclusive radio button that is checked ignores setChecked(false). Without this line
  // the button would stay on and the panels would never be told.
  ui->autoCollapseButton->setAutoExclusive(false);
  ui->autoCollapseButton->setChecked(false);
  // The change must arrive at the panels at once: no events are processed in between.
  for (GenericToolWidget *panel : reached)
    EXPECT_FALSE(panel->autoCollapse()) << panel->objectName().toStdString();
  EXPECT_FALSE(QSettings().value("AutoCollapse").toBool());
}

// The form connects its slots by name; a slot named like one it cannot match is reported on every start.
TEST_F(WindowTest, TheFormFindsASignalForEverySlotNamedLikeOne) {
  // Has to exist before the window is built, because the form connects its slots during
  // construction. Other warnings are collected too and filtered out below.
  MessageCollector messages(QtWarningMsg);
  makeWindow();
  const QStringList unmatched = messages.messages().filter(QStringLiteral("connectSlotsByName"));
  // Comparing with an empty list instead of asking for its size prints the unmatched slots when
  // the test fails.
  EXPECT_EQ(unmatched, QStringList());
}

// Writes the smallest useful colour table, creating the folders on the way. Size 2 means 2 x 2 x 2
// = 8 rows with red running fastest, and each row holds its own corner colour, so the table
// changes nothing.
void writeCube(const QString &path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
  file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
}

// Reduces groups to their names in list order, so one comparison covers both content and count.
QStringList groupNames(const QList<LookGroup *> &groups) {
  QStringList names;
  for (const LookGroup *group : groups)
    names.append(group->localizedName(QString()));
  return names;
}

// Each kind of look gets one file in a folder of its own, and each list must then hold exactly the
// group from its folder. A scan handed to the wrong panel would show up as a foreign name.
TEST_F(WindowTest, LookScansReachTheirPanels) {
  const QString plugins = QString::fromStdString(m_root.file("plugins"));
  // Set before looksFolder() is asked and before the window exists, so that the files below are in
  // place when it looks for them.
  Environment::setPluginFolder(plugins);
  const QString looks = Environment::looksFolder();
  writeCube(looks + "/Input/Warm/a.cube");
  writeCube(looks + "/Output/Film/b.cube");
  writeCube(plugins + "/lut/sky/Blue/c.cube");
  writeCube(plugins + "/lut/foliage/green/Lush/d.cube");
  writeCube(plugins + "/lut/foliage/brown/Autumn/e.cube");
  // The window is built while the test's plugin folder is set. The next line puts the usual folder
  // back, so the lists checked below must already be filled by then.
  TestWindow *window = makeWindow();
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  Ui_MainWindow *ui = window->ui();
  // A group is named after the folder that holds the file: Input/Warm/a.cube gives "Warm", and the
  // input looks go to this panel alone.
  EXPECT_EQ(groupNames(ui->preprocessWidget->lutGroups()), QStringList({"Warm"}));
  EXPECT_EQ(groupNames(ui->looksViewWidget->looksModel()->groups()), QStringList({"Film"}));
  // The same model object and not an equal copy, so the browser and the panel cannot drift apart.
  EXPECT_EQ(ui->looksWidget->looksModel(), ui->looksViewWidget->looksModel());
  // Sky looks go to two panels, and both must receive them; the green and brown foliage looks
  // below are shared in the same way but kept in separate lists.
  for (const QList<LookGroup *> &sky :
       {ui->colorWidget->skyLookGroups(), ui->graduatedFilterWidget->skyLookGroups()})
    EXPECT_EQ(groupNames(sky), QStringList({"Blue"}));
  EXPECT_EQ(groupNames(ui->colorWidget->greenFoliageLookGroups()), QStringList({"Lush"}));
  EXPECT_EQ(groupNames(ui->colorWidget->brownFoliageLookGroups()), QStringList({"Autumn"}));
  EXPECT_EQ(groupNames(ui->graduatedFilterWidget->greenFoliageLookGroups()), QStringList({"Lush"}));
  EXPECT_EQ(groupNames(ui->graduatedFilterWidget->brownFoliageLookGroups()), QStringList({"Autumn"}));
}

} // namespace
