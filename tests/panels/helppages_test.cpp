/*
 * Clicks the help button of one panel after another and checks that the page it asks for exists
 * among the program's help sources. Requests for file URLs are diverted to a catcher, so no
 * browser opens and the URL can be inspected. Panels are built one at a time from a table of
 * factories, after the user folders have been moved.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>

#include <functional>
#include <memory>

#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/faceselectionwidget.h"
#include "panels/beautify/facewidget.h"
#include "panels/beautify/makeupwidget.h"
#include "panels/beautify/skinwidget.h"
#include "panels/colour/colorwidget.h"
#include "panels/crop/cropwidget.h"
#include "panels/details/detailswidget.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/finishing/jobpostprocessingwidget.h"
#include "panels/graduated/graduatedfilterwidget.h"
#include "panels/looks/lookswidget.h"
#include "panels/preprocess/preprocesswidget.h"
#include "panels/raw/rawadjustmentswidget.h"
#include "panels/raw/rawwidget.h"
#include "panels/strength/quickcorrectwidget.h"
#include "panels/tone/tonewidget.h"
#include "tests/panels/urlcatcher.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

namespace {

// Wraps the constructor so that the table can hold different panel types without building them;
// each needs a default constructor and QWidget as a base.
template <typename Panel> std::function<QWidget *()> make() {
  return [] { return new Panel(); };
}

// A help button that opens a page the program does not ship leaves the user with a browser error.
TEST(HelpPages, EveryPanelsHelpButtonOpensAPageThatShipsWithTheProgram) {
  TempDir root;
  moveUserFoldersInto(root);
  UrlCatcher catcher;
  // The handler is called by slot name, and the catcher must outlive the registration, which is
  // why it is removed at the end.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
  struct Case {
    const char *name;
    std::function<QWidget *()> create;
  };
  const Case cases[] = {
      {"colour", make<ColorWidget>()},
      {"crop", make<CropWidget>()},
      {"details", make<DetailsWidget>()},
      {"eyes", make<EyesWidget>()},
      {"face", make<FaceWidget>()},
      {"face selection", make<FaceSelectionWidget>()},
      {"finishing", make<FinishingToolsWidget>()},
      {"graduated", make<GraduatedFilterWidget>()},
      {"job post-processing", make<JobPostprocessingWidget>()},
      {"looks", make<LooksWidget>()},
      {"make-up", make<MakeupWidget>()},
      {"pre-processing", make<PreprocessWidget>()},
      {"quick-correct", make<QuickCorrectWidget>()},
      {"RAW", make<RAWWidget>()},
      {"RAW adjustments", make<RAWAdjustmentsWidget>()},
      {"skin", make<SkinWidget>()},
      {"tone", make<ToneWidget>()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QWidget> panel(c.create());
    auto *help = panel->findChild<QPushButton *>(QStringLiteral("helpButton"));
    ASSERT_NE(help, nullptr);
    // Emptied for each panel, so that the count of one belongs to this click.
    catcher.urls.clear();
    help->click();
    ASSERT_EQ(catcher.urls.size(), 1);
    // Only the file name is kept, because the folder the program opens pages from need not be the
    // source folder searched here.
    const QString page = QFileInfo(catcher.urls.first().toLocalFile()).fileName();
    EXPECT_TRUE(QFileInfo(QStringLiteral(VTL_HELP_SOURCE_DIR "/") + page).isFile()) << page.toStdString();
  }
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace
