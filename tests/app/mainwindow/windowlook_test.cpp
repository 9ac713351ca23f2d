/*
 * Checks how the main window looks once it is laid out, by measuring widgets and by comparing
 * icons pixel for pixel. A test makes its window through the fixture, runs the event loop until
 * the state it needs is reached, and then asserts on positions, sizes or images. Several also save
 * a picture under VTL_GRAB_DIR; nothing here compares those pictures, only a failed save counts.
 * The last two tests run once per language, with the translator installed before the window is
 * made, since longer or shorter texts can push buttons out of line or cut them.
 */
#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/textfit.h"
#include "widgets/thumbnailwidget.h"

namespace {

// The main window under the program's style sheet and font.
class WindowLookTest : public LookedWindowTest {
protected:
  void SetUp() override {
    LookedWindowTest::SetUp();
    // Saving a pixmap does not create folders, so every grab would fail without this. An existing
    // folder is fine.
    QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  }

  // The suffix of the path selects PNG. A grab with the same name replaces the earlier one, so a
  // test that runs once per parameter has to put the parameter into the name.
  static void keepGrab(QWidget *widget, const QString &name) {
    EXPECT_TRUE(widget->grab().save(QStringLiteral(VTL_GRAB_DIR "/%1.png").arg(name)));
  }
};

TEST_F(WindowLookTest, TheOpenPhotosListShowsTheFileNameWhole) {
  TestWindow *window =
      showWindow({photo(QStringLiteral("IMG_2041.jpg")), photo(QStringLiteral("harbour.jpg"))});
  auto *list = window->ui()->openFileBrowser->findChild<QComboBox *>(QStringLiteral("filenameComboBox"));
  ASSERT_NE(list, nullptr);
  // Runs the event loop until both photos are listed, so that the text is not measured in a list
  // still being filled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }));
  expectComboTextWhole(list, "open photos");
  EXPECT_EQ(window->ui()->openFileBrowser->height(), 26);
  keepGrab(window->ui()->statusFrame, QStringLiteral("mainwindow-statusbar"));
}

TEST_F(WindowLookTest, WithNoPhotoTheLookTilesShowNoEmptyFrames) {
  TestWindow *window = showWindow({}, QSize(1600, 1000));
  QList<ThumbnailWidget *> tiles;
  // Polls for up to 30 seconds until at least one tile is visible and no visible tile is loading
  // or taller than 24 pixels. The tiles gathered by the last poll are the ones measured below.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Gathered afresh on every poll, because tiles can appear, hide or be replaced while the
        // event loop runs.
        tiles.clear();
        for (ThumbnailWidget *tile : window->ui()->looksViewWidget->findChildren<ThumbnailWidget *>())
          if (tile->isVisible())
            tiles.append(tile);
        for (ThumbnailWidget *tile : tiles)
          if (tile->isLoading() || tile->height() > 24)
            return false;
        // An empty list must not count as ready, or the wait could end before the first tile
        // exists.
        return !tiles.isEmpty();
      },
      30000));
  // The names stand in rows one below the other, not spread over the browser.
  int lowest = 0;
  // Larger than any real window coordinate, so the first tile always replaces it.
  int highest = 1 << 30;
  for (ThumbnailWidget *tile : tiles) {
    lowest = std::max(lowest, tile->mapTo(window, QPoint(0, 0)).y());
    highest = std::min(highest, tile->mapTo(window, QPoint(0, 0)).y());
  }
  // Allows 40 pixels for each row of two tiles, rounded up: 7 tiles give (7 + 1) / 2 = 4 rows, so
  // the top edges may lie at most 160 pixels apart.
  EXPECT_LE(lowest - highest, (int(tiles.size()) + 1) / 2 * 40);
  for (ThumbnailWidget *tile : tiles)
    EXPECT_LE(tile->height(), 24) << tile->name().toStdString() << " hint " << tile->sizeHint().height() << " loading " << tile->isLoading() << " key " << tile->imageCacheKey();
  keepGrab(window->ui()->left_toolbar, QStringLiteral("mainwindow-home-looks"));
}

// Qt's own file dialog asks before it replaces a file; its box shows our warning icon, not the platform
// style's, like every other box of the window.
TEST_F(WindowLookTest, TheExportDialogsReplaceQuestionShowsOurWarningIcon) {
  TestWindow *window = showWindow({photo(QStringLiteral("harbour.jpg"))});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ui()->presetWidget->currentPreset().isNull(); }));
  // The file has to exist for the replace question to come up. It is left empty so that a size of
  // 0 at the end shows that nothing was written.
  const QString taken = QString::fromStdString(m_root.file("taken.preset"));
  QFile file(taken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QImage shown;
  QString question;
  bool asked = false;
  QTimer driver;
  // The export call below returns only after its modal dialog is done, so the test acts from this
  // timer, inside the dialog's event loop. The ticks go in stages: give the file dialog the taken
  // name, answer the question box that follows, then reject the file dialog.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      question = box->text();
      shown = box->iconPixmap().toImage();
      keepGrab(box, QStringLiteral("mainwindow-export-replace"));
      // The click closes the box, so its text, icon and picture are taken before it.
      box->button(QMessageBox::No)->click();
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
      // Asked once; the dialog is left without a file after the answer No.
      if (asked) {
        // Ticks that fall between the accept and the question find the text still empty and leave
        // the dialog open.
        if (!question.isEmpty())
          dialog->reject();
        return;
      }
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(taken);
      asked = true;
      // Queued, so that this callback returns before accept() opens the question box. Called
      // directly, accept() would wait for an answer from the very callback that is still running.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }
  });
  driver.start(20);
  QMetaObject::invokeMethod(window->ui()->presetWidget, "exportPreset");
  driver.stop();
  ASSERT_TRUE(question.contains(QStringLiteral("already exists"))) << question.toStdString();
  ASSERT_FALSE(shown.isNull());
  // QIcon takes a size in logical pixels, hence the division: a picture 96 pixels wide with a
  // ratio of 2 is asked for as 48.
  const QImage ours = QIcon(QStringLiteral(":/icons/mainwindow/message-warning.svg"))
                          .pixmap(shown.size() / shown.devicePixelRatio())
                          .toImage();
  // QImage treats images of different formats as unequal, so both sides are brought to one format
  // first.
  EXPECT_TRUE(shown.convertToFormat(QImage::Format_ARGB32) == ours.convertToFormat(QImage::Format_ARGB32))
      << "the box shows another icon than ours";
  // The file stays as it was.
  EXPECT_EQ(QFileInfo(taken).size(), 0);
}

// Qt's own file dialog, as File > Open and the preset export show it, has our icons on its tool buttons.
TEST_F(WindowLookTest, TheFileDialogsToolButtonsShowOurIcons) {
  TestWindow *window = showWindow();
  QFileDialog dialog(window, QStringLiteral("Open"), QString::fromStdString(m_root.file("photos")));
  // The object names below belong to Qt's own dialog; a native one would have no such child
  // buttons.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const struct {
    const char *button;
    const char *icon;
  } cases[] = {{"backButton", "filedialog-back"},       {"forwardButton", "filedialog-forward"},
               {"toParentButton", "filedialog-parent"}, {"newFolderButton", "filedialog-newfolder"},
               {"listModeButton", "filedialog-list"},   {"detailModeButton", "filedialog-detail"}};
  for (const auto &c : cases) {
    auto *button = dialog.findChild<QToolButton *>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr) << c.button;
    // Both icons are drawn at the button's own size, as an SVG drawn at another size gives other
    // pixels.
    const QSize size = button->iconSize();
    const QImage ours =
        QIcon(QStringLiteral(":/icons/mainwindow/%1.svg").arg(QLatin1String(c.icon))).pixmap(size).toImage();
    EXPECT_TRUE(button->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32) ==
                ours.convertToFormat(QImage::Format_ARGB32))
        << c.button << " shows another icon than ours";
  }
  dialog.show();
  // Lets the pending layout and paint events run before the grab.
  QApplication::processEvents();
  keepGrab(&dialog, QStringLiteral("mainwindow-filedialog"));
}

// The same window in the language of the parameter.
class LanguageWindowLookTest : public WindowLookTest, public ::testing::WithParamInterface<const char *> {
protected:
  // The translator goes in before the test body makes its window, so the texts are translated as
  // the window is built. If there is no translator, the fatal assertion keeps the body from
  // running.
  void SetUp() override {
    WindowLookTest::SetUp();
    m_language.reset(Environment::appTranslator(QLocale(QLatin1String(GetParam()))));
    ASSERT_TRUE(m_language);
    QCoreApplication::installTranslator(m_language.get());
  }
  // The translator is taken out after the base has cleaned up, and before m_language deletes it.
  void TearDown() override {
    WindowLookTest::TearDown();
    QCoreApplication::removeTranslator(m_language.get());
  }

  // Owns the translator; the application keeps only a plain pointer to it.
  std::unique_ptr<QTranslator> m_language;
};

// Takes the tone panel's two buttons as the reference and compares every other visible header with
// them, in the column's coordinates, so that the depth at which a button is nested does not
// matter.
TEST_P(LanguageWindowLookTest, TheRightColumnsHelpAndFoldButtonsStandInLine) {
  TestWindow *window = showWindow();
  QWidget *column = window->ui()->rightToolbarScrollAreaContents;
  const auto left = [&](QWidget *widget) { return widget->mapTo(column, QPoint(0, 0)).x(); };
  QWidget *toneHeader = window->ui()->toneWidget->findChild<QWidget *>(QStringLiteral("frame"));
  ASSERT_NE(toneHeader, nullptr);
  QWidget *toneFold = toneHeader->findChild<QWidget *>(QStringLiteral("showButton"));
  const int help = left(toneHeader->findChild<QWidget *>(QStringLiteral("helpButton")));
  int headers = 0;
  for (QWidget *helpButton : column->findChildren<QWidget *>(QStringLiteral("helpButton"))) {
    // A hidden panel may never have been laid out, so its positions say nothing. The question is
    // put relative to the column, which leaves the state of the column's own parents out.
    if (!helpButton->isVisibleTo(column))
      continue;
    QWidget *header = helpButton->parentWidget();
    QWidget *panel = header;
    // Climbs to the direct child of the column, whose class name tells in a failure message which
    // panel is off.
    while (panel->parentWidget() != column)
      panel = panel->parentWidget();
    const std::string name = std::string(panel->metaObject()->className()) + " " + GetParam();
    ++headers;
    QWidget *foldButton = header->findChild<QWidget *>(QStringLiteral("showButton"));
    ASSERT_NE(foldButton, nullptr) << name;
    EXPECT_EQ(left(foldButton), left(toneFold)) << name;
    EXPECT_EQ(foldButton->width(), toneFold->width()) << name;
    // The RAW panel's header sets its menu button between the two.
    if (header->findChild<QWidget *>(QStringLiteral("rawMenuButton")) == nullptr) {
      EXPECT_EQ(left(helpButton), help) << name;
    }
  }
  // Keeps the test from passing because the search found few headers or none.
  EXPECT_GE(headers, 10);
  keepGrab(column, QStringLiteral("mainwindow-rightcolumn-%1").arg(QLatin1String(GetParam())));
}

TEST_P(LanguageWindowLookTest, TheRightBarsSwitchesReadWhole) {
  TestWindow *window = showWindow();
  QWidget *bar = window->ui()->autoCollapseGroupBox->parentWidget();
  QWidget *column = window->ui()->rightToolbarScrollAreaContents;
  int switches = 0;
  for (QRadioButton *button : bar->findChildren<QRadioButton *>()) {
    // A button without text has no words that could be cut.
    if (!button->isVisibleTo(bar) || button->text().isEmpty())
      continue;
    ++switches;
    const std::string name = button->objectName().toStdString() + " " + GetParam();
    EXPECT_GE(button->width(), button->sizeHint().width())
        << name << " \"" << button->text().toStdString() << "\"";
    // Buttons in the scrolled column are measured against its contents, the others against the
    // bar. The right edge is reckoned from the wanted width: at x 200 with a hint of 90, the
    // container must be at least 290 wide.
    QWidget *within = column->isAncestorOf(button) ? column : bar;
    EXPECT_LE(button->mapTo(within, QPoint(0, 0)).x() + button->sizeHint().width(), within->width()) << name;
  }
  EXPECT_GE(switches, 10);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWindowLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
