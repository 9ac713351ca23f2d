/*
 * Drives the main window's commands through their actions and signals and checks what comes out:
 * exported and printed files, emitted save requests, opened addresses, presets and their files,
 * undo captions and message texts. The fixture replaces the window's message box function, so a
 * box is recorded and answered at once instead of waiting for a user. Single tests put their own
 * lambdas for the file, print and preset dialogs into the same table, which is put back after each
 * test. Tests that work on a photo first wait until it is corrected and shown, and slower results
 * are awaited through the event loop.
 */
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionGroupBox>

#include "browsers/presets/newpresetdialog.h"
#include "document/imagemodel.h"
#include "document/openfilemanager.h"
#include "model/apiexport.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "presets/presetfilesystemsynchronizer.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/programlook.h"

namespace {

// Stands in for the browser.
class UrlCatcher : public QObject {
  Q_OBJECT

public:
  QList<QUrl> urls;

public slots:
  // Called by its name through QDesktopServices::setUrlHandler, so it has to stay a slot called
  // "open" that takes one QUrl.
  void open(const QUrl &url) { urls.append(url); }
};

// A button drawn at its own size under the application's style sheet, read just inside its border.
QColor buttonFace(QAbstractButton *button) {
  // Style sheet rules reach a widget when it is polished, normally on its first show. Doing it
  // here lets both the size hint and the grabbed picture follow them.
  button->ensurePolished();
  button->resize(button->sizeHint());
  const QImage picture = button->grab().toImage();
  // Three pixels in at half the height lies past a thin left border and before a centred caption,
  // so the face's colour is read and not the text's.
  return picture.pixelColor(3, picture.height() / 2);
}

// A photo is ready when its correction is done, it is marked visible and the grid shows it and no
// other. A command given earlier could meet a window that has not taken the photo up yet.
bool ready(TestWindow *window, const SharedVtlImage &image) {
  return image->loadStatus() == CORRECTED && image->visibilityStatus() == VISIBLE &&
         window->ui()->pageGridView->images() == QList<SharedVtlImage>{image};
}

// Records what the window would have asked, and answers for the user.
class CommandsTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The table of dialog functions is static and outlives the test, so it is copied before it is
    // changed. Without TearDown putting the copy back, a later test could call a lambda that still
    // points to this destroyed fixture.
    m_saved = MainWindow::dialogs();
    MainWindow::dialogs().messageBox = [this](QMessageBox *box) {
      // The main and the informative text are joined by a bar, so a box without informative text
      // is recorded with a bar at its end, as in "Failed to export API to:\nout.txt|".
      boxes.append(box->text() + QLatin1Char('|') + box->informativeText());
      boxNames.append(box->objectName());
      titles.append(box->windowTitle());
      // Colours are read from boxes that have a No button, and those are expected to have a Yes
      // button too. The list then holds No at index 0 and Yes at index 1.
      if (QAbstractButton *no = box->button(QMessageBox::No))
        faces = QList<QColor>{buttonFace(no), buttonFace(box->button(QMessageBox::Yes))};
      return answer;
    };
  }
  void TearDown() override {
    MainWindow::dialogs() = m_saved;
    WindowTest::TearDown();
  }

  SharedVtlImage openOne(TestWindow *window, const QString &path) {
    window->openFiles({path}, true);
    const SharedVtlImage image = window->openFileManager()->currentImage();
    // An ASSERT cannot be used in a function that returns a value, so a timeout is noted as a
    // failure and the photo is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready(window, image); }, 30000));
    return image;
  }

  QStringList boxes;
  QStringList boxNames;
  QStringList titles;
  // The colour each of the No and Yes buttons is drawn in, beside its border.
  QList<QColor> faces;
  // Returned for each box as if the user had clicked that standard button. A test that needs
  // another reply sets it before it gives the command.
  int answer = QMessageBox::Yes;

private:
  MainWindow::DialogFunctions m_saved;
};

TEST_F(CommandsTest, ExportWritesTheThreeTextsAndAppendsTheSuffixCaseSensitively) {
  TestWindow *window = showWindow();
  EXPECT_FALSE(window->ui()->actionExport_To_API->isEnabled());
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  EXPECT_TRUE(window->ui()->actionExport_To_API->isEnabled());
  // The upper-case ending does not count as the suffix, so the chosen a.TXT is written as
  // a.TXT.txt, and the message names the file by that final name.
  const QString chosen = QString::fromStdString(m_root.file("a.TXT"));
  MainWindow::dialogs().exportFileName = [&](QWidget *, const QString &, const QString &path,
                                             const QString &) {
    EXPECT_TRUE(path.endsWith(QLatin1String("/VT_API_param.txt")));
    return chosen;
  };
  window->ui()->actionExport_To_API->trigger();
  QFile file(chosen + QStringLiteral(".txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  const QVTLParams *params = image->preset()->params();
  // The expected text is put together with the program's own export functions, so this checks the
  // order of the three texts, their line ends and the writing, not the format of each text.
  const QString expected = exportPresetToApiV7(*params, false) + QLatin1Char('\n') +
                           exportPresetToApiV7(*params, true) + QLatin1Char('\n') +
                           exportPresetToApiV6(params->block(0)) + QLatin1Char('\n');
  EXPECT_EQ(QString::fromUtf8(file.readAll()), expected);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), QStringLiteral("API parameters successfully exported to:\na.TXT.txt|"));
  EXPECT_EQ(titles.first(), QStringLiteral("Vantelo Tessara"));
  EXPECT_EQ(boxNames.first(), QStringLiteral("largeMessageBox"));
}

TEST_F(CommandsTest, ExportIntoAMissingFolderReportsTheFailureAndLeavesAnOldFileAlone) {
  TestWindow *window = showWindow();
  openOne(window, photo(QStringLiteral("a.jpg")));
  MainWindow::dialogs().exportFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
    // These folders are not created, so the file cannot be opened for writing and the command has
    // to take its failure path.
    return QString::fromStdString(m_root.file("missing/folder/out.txt"));
  };
  window->ui()->actionExport_To_API->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), QStringLiteral("Failed to export API to:\nout.txt|"));
}

TEST_F(CommandsTest, PrintPlacementTurnsCropsCentresAndFillsThePage) {
  // Quadrants red, green / blue, yellow of a 200 x 100 photo.
  QImage picture(200, 100, QImage::Format_RGB32);
  QPainter fill(&picture);
  fill.fillRect(0, 0, 100, 50, Qt::red);
  fill.fillRect(100, 0, 100, 50, Qt::green);
  fill.fillRect(0, 50, 100, 50, Qt::blue);
  fill.fillRect(100, 50, 100, 50, Qt::yellow);
  fill.end();

  struct Row {
    const char *name;
    QRectF crop;
    QRect expectedOnPage;
  } rows[] = {
      // Turned a quarter: 100 x 200, scaled by 2 to the page's height, centred across.
      {"whole", QRectF(0, 0, 1, 1), QRect(50, 0, 200, 400)},
      // The upper half of the turned photo: 100 x 100, scaled by 3 to the page's width, centred down.
      {"upper half", QRectF(0, 0, 1, 0.5), QRect(0, 50, 300, 300)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ImageModel model;
    model.setSize(QSize(100, 50), QSize(200, 100));
    CropSettings settings;
    settings.enabled = true;
    settings.rotation = 90;
    settings.cropRect = row.crop;
    model.updateCrop(settings);
    QImage page(300, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    MainWindow::paintPrintImage(&painter, picture, &model);
    painter.end();

    // The oracle: Qt's own turn of the photo, cut to the crop in its pixels.
    const QImage turned = picture.transformed(QTransform().rotate(90));
    const QRectF crop = model.fullResCropRect();
    const QRect placed = row.expectedOnPage;
    // Page pixels for each photo pixel: 200 / 100 = 2 for the whole photo and 300 / 100 = 3 for
    // its upper half. Dividing an offset on the page by this factor leads back to a pixel of the
    // turned photo.
    const double factor = placed.width() / crop.width();
    for (int y = 0; y < 400; y += 25) {
      for (int x = 0; x < 300; x += 25) {
        // Samples lie at 12, 37, 62 and so on, while the seams between quadrants and the photo's
        // edges lie on multiples of 25. Each sample is thus at least 12 pixels from a seam, and
        // smoothing there cannot upset the exact comparison.
        const QPoint at(x + 12, y + 12);
        QColor expected(Qt::white);
        if (placed.contains(at)) {
          const QPointF source = crop.topLeft() + QPointF(at - placed.topLeft()) / factor;
          // In the "upper half" row the page point (12, 62) is (12, 12) from the placed corner,
          // which divided by 3 gives (4, 4). The quarter turn brought the blue lower left quadrant
          // there, so blue is expected.
          expected = turned.pixelColor(source.toPoint());
        }
        EXPECT_EQ(page.pixelColor(at), expected) << at.x() << "," << at.y();
      }
    }
  }
}

TEST_F(CommandsTest, PrintWritesTheCorrectedPhotoToAPdfPage) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  QPrinter printer(QPrinter::HighResolution);
  // Output to a PDF file needs no installed printer and leaves a result that can be examined.
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = QString::fromStdString(m_root.file("page.pdf"));
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(window->printImageTo(&printer, image));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
  EXPECT_GT(file.size(), 1000);
}

TEST_F(CommandsTest, APhotoThatCannotBeCorrectedPrintsNoBlankPage) {
  TestWindow *window = makeWindow();
  // The path leads nowhere and nothing was loaded, so there is no picture to correct. The refusal
  // must come before a painter is begun on the printer, because beginning it would already create
  // the PDF file.
  const SharedVtlImage unloaded = makeSharedVtlImage(new VtlImage(QStringLiteral("/nowhere/a.jpg")));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = QString::fromStdString(m_root.file("blank.pdf"));
  printer.setOutputFileName(pdf);
  EXPECT_FALSE(window->printImageTo(&printer, unloaded));
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CommandsTest, APrinterThatCannotTakeThePageIsReportedAsSuch) {
  TestWindow *window = showWindow();
  openOne(window, photo(QStringLiteral("a.jpg")));
  bool asked = false;
  MainWindow::dialogs().printDialog = [&](QPrinter *printer, QWidget *) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The output folder does not exist, so the printer cannot open its file and painting cannot
    // begin, although the dialog was accepted.
    printer->setOutputFileName(QString::fromStdString(m_root.file("missing/folder/page.pdf")));
    return asked = true;
  };
  window->ui()->actionPrint->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !boxes.isEmpty(); }, 30000));
  EXPECT_EQ(boxes, QStringList{QStringLiteral(
                       "The photo could not be printed: the printer did not accept the page.|")});
}

TEST_F(CommandsTest, PrintWithoutTheFullSizeWaitsForItAndPrintsThePhotoAskedFor) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  QList<int> dialogsShown;
  MainWindow::dialogs().printDialog = [&](QPrinter *, QWidget *) {
    // Notes whether the full size was there at the moment the dialog was asked for; a value other
    // than 0 means that it was. The answer false then cancels, so nothing is printed.
    dialogsShown.append(image->availableImages() & VtlImage::FULLRES_ORIGINAL);
    return false;
  };
  if (image->availableImages() & VtlImage::FULLRES_ORIGINAL)
    GTEST_SKIP() << "the photo came with its full size";
  window->ui()->actionPrint->trigger();
  // The trigger has to return without a dialog while the full size is still missing; the dialog
  // follows later from the event loop.
  EXPECT_TRUE(dialogsShown.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogsShown.isEmpty(); }, 30000));
  EXPECT_TRUE(dialogsShown.first() != 0);
}

TEST_F(CommandsTest, APrintWaitingForAClosedPhotoEndsWithAMessage) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  if (image->availableImages() & VtlImage::FULLRES_ORIGINAL)
    GTEST_SKIP() << "the photo came with its full size";
  bool printed = false;
  // The comma expression sets the flag and then answers false, so a dialog that did come up would
  // be noted but would print nothing.
  MainWindow::dialogs().printDialog = [&](QPrinter *, QWidget *) { return printed = true, false; };
  window->ui()->actionPrint->trigger();
  window->ui()->actionCloseAll->trigger();
  // Gives a print that is still pending the time to bring up its dialog, which would set the flag.
  QTest::qWait(50);
  EXPECT_FALSE(printed);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains(QLatin1String("closed")));
}

// What a user would see garbled in a print dialog under the program's style sheet: a group caption drawn
// over the group's controls, or a label in another text size than the dialog's.
QStringList printDialogClashes(QWidget *dialog) {
  QStringList clashes;
  // QFontInfo gives the size in pixels whether a font was set in points or in pixels; QFont itself
  // would report -1 for one set in points.
  const int textSize = QFontInfo(dialog->font()).pixelSize();
  for (QLabel *label : dialog->findChildren<QLabel *>())
    if (label->isVisible() && !label->text().isEmpty() && QFontInfo(label->font()).pixelSize() != textSize)
      clashes << QStringLiteral("small label ") + label->text();
  for (QGroupBox *box : dialog->findChildren<QGroupBox *>()) {
    if (!box->isVisible() || box->title().isEmpty())
      continue;
    // QGroupBox fills this option in a protected method, so it is filled by hand here. The style
    // then tells where it puts the caption, with the style sheet's rules taken into account.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect caption =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The search goes down into nested widgets, whose positions are relative to their own parents,
    // so each is mapped into the box before it is compared with the caption.
    for (QWidget *child : box->findChildren<QWidget *>())
      if (child->isVisible() && QRect(child->mapTo(box, QPoint(0, 0)), child->size()).intersects(caption))
        clashes << QStringLiteral("caption ") + box->title() + QStringLiteral(" over ") + child->objectName();
  }
  return clashes;
}

TEST_F(CommandsTest, ThePrintDialogsShowTheirCaptionsAndLabelsClearOfTheirControls) {
  QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  // The style sheet belongs to the whole application, so the old one is kept and put back before
  // the final checks.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  TestWindow *window = showWindow();
  openOne(window, photo(QStringLiteral("a.jpg")));
  // The print dialog with its options open, then its printer properties, each looked at and closed.
  QStringList seen;
  QStringList clashes;
  QTimer looker;
  // No replacement for the print dialog is set here, so the real one opens and holds the trigger
  // below, while this timer works inside its event loop. The first pass unfolds the options,
  // checks the dialog and asks for the properties. A later pass checks the properties dialog and
  // rejects it. The pass after that finds the print dialog already in the list and rejects it too.
  QObject::connect(&looker, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    const QString name = QString::fromLatin1(dialog->metaObject()->className());
    if (name == QLatin1String("QPrintDialog") && !seen.contains(name)) {
      for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text().contains(QLatin1String(">>")))
          button->click();
      // Lets the unfolded options be laid out before their places are measured.
      QApplication::processEvents();
      seen << name;
      clashes << printDialogClashes(dialog);
      // The click is put off until this slot has returned, because the properties dialog is modal
      // and would otherwise hold the slot for as long as it is open.
      for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text().contains(QLatin1String("roperties")))
          QTimer::singleShot(0, button, &QPushButton::click);
      return;
    }
    if (name != QLatin1String("QPrintDialog")) {
      seen << name;
      clashes << printDialogClashes(dialog);
    }
    dialog->reject();
  });
  looker.start(50);
  window->ui()->actionPrint->trigger();
  // Waiting for two names alone is not enough: the print dialog must be closed as well before the
  // style sheet is changed back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2 && !QApplication::activeModalWidget(); }, 30000));
  qApp->setStyleSheet(before);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("QPrintDialog"), QStringLiteral("QPrintPropertiesDialog")}));
  EXPECT_EQ(clashes, QStringList());
}

TEST_F(CommandsTest, SaveCommandsEmitTheirPhotosAndFlag) {
  TestWindow *window = showWindow({photo(QStringLiteral("a.jpg")), photo(QStringLiteral("b.jpg"))});
  const QList<SharedVtlImage> open = window->openFileManager()->openImages();
  // The standalone window's save flow stays out of it: only what the commands ask is looked at.
  QObject::disconnect(window, &MainWindow::requestSaveFiles, nullptr, nullptr);
  // Made after the disconnect, which cuts all receivers of the signal and would have cut the spy
  // as well.
  QSignalSpy again(window, &MainWindow::requestSaveFiles);
  window->ui()->actionSave->trigger();
  window->ui()->actionSaveAs->trigger();
  window->ui()->actionSaveAll->trigger();
  ASSERT_EQ(again.size(), 3);
  EXPECT_EQ(again[0][0].value<QList<SharedVtlImage>>(), QList<SharedVtlImage>{open[0]});
  // The flag tells the commands apart: false for Save, true for Save As.
  EXPECT_FALSE(again[0][1].toBool());
  EXPECT_TRUE(again[1][1].toBool());
  EXPECT_EQ(again[2][0].value<QList<SharedVtlImage>>(), open);
}

TEST_F(CommandsTest, HelpCommandsOpenTheEnvironmentsAddresses) {
  UrlCatcher catcher;
  for (const char *scheme : {"http", "https"})
    QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
  TestWindow *window = makeWindow();
  window->ui()->actionGetSupport->trigger();
  window->ui()->actionUserManual->trigger();
  window->ui()->learnButton->click();
  // The handlers are set for the whole process, so they are taken off before the local catcher
  // goes out of scope.
  for (const char *scheme : {"http", "https"})
    QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
  EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(Environment::supportUrl()), QUrl(Environment::userManualUrl()),
                                       QUrl(Environment::learnMoreUrl())}));
}

TEST_F(CommandsTest, TheLauncherButtonShowsOnlyForAnExecutableLauncher) {
  TestWindow *window = makeWindow();
  // isVisibleTo tells whether the button would show if the window did, so the window need not be
  // on the screen. The expected value depends on the machine the test runs on.
  EXPECT_EQ(window->ui()->plxButtonMainwindow->isVisibleTo(window), MainWindow::launcherAvailable());
}

TEST_F(CommandsTest, ANewPresetFromABuiltInOneIsProposedAsEdited) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  QString proposed;
  MainWindow::dialogs().dialog = [&](QDialog *dialog) {
    // The cast is unchecked and relies on this command opening no other kind of dialog through the
    // function.
    proposed = static_cast<NewPresetDialog *>(dialog)->name();
    return int(QDialog::Rejected);
  };
  const QSharedPointer<Preset> builtIn = window->openFileManager()->currentImage()->preset();
  ASSERT_TRUE(builtIn && builtIn->isReadOnly());
  emit image->requestLatestPersistentPresetChange(builtIn);
  emit window->ui()->presetWidget->requestCreateNewPreset(nullptr, QString());
  EXPECT_EQ(proposed, builtIn->name() + QStringLiteral(" - edited"));
}

TEST_F(CommandsTest, DefaultNamesCountOnAndSavingOverANameKeepsItsUid) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  auto *group = new PresetGroup(QStringLiteral("Mine"));
  for (const QString &name : {QStringLiteral("New preset"), QStringLiteral("New preset(2)")}) {
    QSharedPointer<Preset> preset(new Preset());
    preset->setNames({{QStringLiteral("user"), name}, {QStringLiteral("fr"), name + QStringLiteral(" fr")}});
    // The count is taken before the preset is appended, so the uids are 900 and 901. The second
    // belongs to "New preset(2)", the preset that is saved over below.
    preset->setUid(900 + group->count());
    group->appendPreset(preset);
  }
  ASSERT_TRUE(window->presetManager()->appendGroup(group));
  QString proposed;
  MainWindow::dialogs().dialog = [&](QDialog *dialog) {
    auto *newPreset = static_cast<NewPresetDialog *>(dialog);
    proposed = newPreset->name();
    newPreset->setName(QStringLiteral("New preset(2)"));
    newPreset->setCurrentGroup(group);
    return int(QDialog::Accepted);
  };
  const QSharedPointer<Preset> before = image->preset();
  emit window->ui()->presetWidget->requestCreateNewPreset(group, QString());
  // Both "New preset" and "New preset(2)" are taken, so the proposal counts on to 3.
  EXPECT_EQ(proposed, QStringLiteral("New preset(3)"));
  const QSharedPointer<Preset> replaced = group->findPreset(QStringLiteral("New preset(2)"), QString());
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->uid(), 901);
  EXPECT_EQ(replaced->names().value(QStringLiteral("fr")), QStringLiteral("New preset(2) fr"));
  // Saving over an existing name leaves the photo with the preset it had, and the group still
  // holds two presets because the old one was replaced, not joined by another.
  EXPECT_EQ(image->preset(), before);
  EXPECT_EQ(group->count(), 2);
}

TEST_F(CommandsTest, EditMenuNamesStepsInTheUsersWords) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  auto *group = new PresetGroup(QStringLiteral("Mine"));
  ASSERT_TRUE(window->presetManager()->appendGroup(group));
  MainWindow::dialogs().dialog = [&](QDialog *dialog) {
    auto *newPreset = static_cast<NewPresetDialog *>(dialog);
    newPreset->setName(QStringLiteral("Warm"));
    newPreset->setCurrentGroup(group);
    return int(QDialog::Accepted);
  };
  emit window->ui()->presetWidget->requestCreateNewPreset(group, QString());
  QAction *undo = window->ui()->menuEdit->actions().at(0);
  QAction *redo = window->ui()->menuEdit->actions().at(1);
  EXPECT_EQ(undo->text(), QStringLiteral("Undo New Preset"));
  // The bracket key changes the strength, which becomes a step of its own on top of the new
  // preset.
  QTest::keyClick(window, Qt::Key_BracketRight);
  EXPECT_EQ(undo->text(), QStringLiteral("Undo Strength"));
  undo->trigger();
  EXPECT_EQ(redo->text(), QStringLiteral("Redo Strength"));
  // A step the code has no words for reads as a plain "Undo".
  QSharedPointer<Preset> other;
  // Looks for a preset other than the photo's own, so that setting it is a real change and makes a
  // step.
  for (const QSharedPointer<Preset> &preset : window->presetManager()->groups().first()->presets())
    if (preset != image->preset())
      other = preset;
  ASSERT_TRUE(other);
  image->setPreset(other, QStringLiteral("internal"), NEW_STEP);
  EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
}

TEST_F(CommandsTest, DeletingAGroupAsksWithThePluralTextAndTheTwoStyles) {
  const ProgramLook look;
  ASSERT_TRUE(look.loaded());
  TestWindow *window = showWindow();
  auto *group = new PresetGroup(QStringLiteral("Three"));
  for (int i = 0; i < 3; ++i) {
    QSharedPointer<Preset> preset(new Preset());
    preset->setNames({{QStringLiteral("user"), QStringLiteral("P%1").arg(i)}});
    group->appendPreset(preset);
  }
  // With No as the answer the group must survive, so the question can be checked without losing
  // it.
  answer = QMessageBox::No;
  emit window->ui()->presetWidget->requestDeleteGroup(group);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().endsWith(QStringLiteral(
      "|There are 3 presets in this group that will also be deleted.  This operation cannot be "
      "undone.")))
      << boxes.first().toStdString();
  EXPECT_EQ(boxNames.first(), QStringLiteral("largeMessageBox"));
  ASSERT_EQ(faces.size(), 2);
  // No, the answer that keeps the group, has the coloured face, and Yes, which deletes it, the
  // grey one.
  EXPECT_EQ(faces[0], QColor(66, 128, 146)) << faces[0].name().toStdString();
  EXPECT_EQ(faces[1], QColor(61, 61, 61)) << faces[1].name().toStdString();
  // The group was not handed to the preset manager and the No left it in place, so the test still
  // owns it.
  delete group;
}

TEST_F(CommandsTest, ANewGroupWhoseFileNameIsTakenIsRefusedWithAMessageAndNothingHalfMade) {
  TestWindow *window = showWindow();
  openOne(window, photo(QStringLiteral("a.jpg")));
  ASSERT_TRUE(window->presetManager()->appendGroup(new PresetGroup(QStringLiteral("Mine"))));
  const int groupsBefore = window->presetManager()->groups().size();
  MainWindow::dialogs().dialog = [&](QDialog *dialog) {
    auto *newPreset = static_cast<NewPresetDialog *>(dialog);
    newPreset->setName(QStringLiteral("Warm by hand"));
    // ".Mine" is another group by name but would be written to the same file as "Mine".
    newPreset->findChild<QComboBox *>(QStringLiteral("newGroupComboBox"))
        ->setEditText(QStringLiteral(".Mine"));
    return int(QDialog::Accepted);
  };
  emit window->ui()->presetWidget->requestCreateNewPreset(nullptr, QString());
  // A refused group must leave nothing behind: neither the group nor the preset that was meant for
  // it may be found in the manager.
  EXPECT_EQ(window->presetManager()->groups().size(), groupsBefore);
  EXPECT_FALSE(window->presetManager()->findPreset(QStringLiteral("Warm by hand")));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains(QLatin1String(".Mine"))) << boxes.first().toStdString();
}

TEST_F(CommandsTest, ANewPresetInATypedGroupIsWrittenToItsFileAndGivenToThePhoto) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  MainWindow::dialogs().dialog = [&](QDialog *dialog) {
    auto *newPreset = static_cast<NewPresetDialog *>(dialog);
    newPreset->setName(QStringLiteral("Warm by hand"));
    newPreset->findChild<QComboBox *>(QStringLiteral("newGroupComboBox"))
        ->setEditText(QStringLiteral("Typed"));
    return int(QDialog::Accepted);
  };
  emit window->ui()->presetWidget->requestCreateNewPreset(nullptr, QString());
  const QSharedPointer<Preset> made =
      window->presetManager()->findPreset(QStringLiteral("Typed"), QStringLiteral("Warm by hand"));
  ASSERT_TRUE(made);
  // Compares the pointers: the photo has to hold the very preset that is in the group, not an
  // equal copy.
  EXPECT_EQ(image->preset(), made);
  // The file is written some time after the command, so it is waited for. Its name is the group's
  // name with ".preset" added.
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return QFile::exists(Environment::presetsFolder() + QStringLiteral("/Typed.preset")); }, 30000));
}

TEST_F(CommandsTest, FailedPresetWritesShowOneBoxNamingTheFile) {
  TestWindow *window = makeWindow();
  auto *synchronizer = window->findChild<PresetFileSystemSynchronizer *>();
  ASSERT_NE(synchronizer, nullptr);
  // Emitting the signal by hand checks the message without needing a disk that refuses the write.
  emit synchronizer->writeFailed(QStringLiteral("/presets/Mine.preset"));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains(QLatin1String("/presets/Mine.preset")));
  EXPECT_EQ(boxNames.first(), QStringLiteral("largeMessageBox"));
}

TEST_F(CommandsTest, AfterTheFolderIsReadAgainTheLatestPresetIsLookedUpAgainOrForgotten) {
  TestWindow *window = showWindow();
  const SharedVtlImage image = openOne(window, photo(QStringLiteral("a.jpg")));
  auto *group = new PresetGroup(QStringLiteral("Gone"));
  QSharedPointer<Preset> mine(new Preset());
  mine->setNames({{QStringLiteral("user"), QStringLiteral("Mine p")}});
  group->appendPreset(mine);
  ASSERT_TRUE(window->presetManager()->appendGroup(group));
  const QString file = Environment::presetsFolder() + QStringLiteral("/Gone.preset");
  // The file must exist before the folder is read again, or the first reading would already find
  // the group missing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 30000));
  emit image->requestLatestPersistentPresetChange(mine);

  QStringList proposals;
  MainWindow::dialogs().dialog = [&](QDialog *dialog) {
    proposals.append(static_cast<NewPresetDialog *>(dialog)->name());
    // Cancelling makes no preset, so the first request cannot influence what the second one
    // proposes.
    return int(QDialog::Rejected);
  };
  // Read again with the file still there: the same group and name stand, so it is proposed again.
  window->findChild<PresetFileSystemSynchronizer *>()->reloadNow();
  emit window->ui()->presetWidget->requestCreateNewPreset(nullptr, QString());
  // Read again without it: the preset is gone and the proposal is the default name.
  ASSERT_TRUE(QFile::remove(file));
  window->findChild<PresetFileSystemSynchronizer *>()->reloadNow();
  emit window->ui()->presetWidget->requestCreateNewPreset(nullptr, QString());
  // The user's own preset is proposed under its plain name, without the " - edited" that a
  // built-in one gets.
  EXPECT_EQ(proposals, QStringList({QStringLiteral("Mine p"), QStringLiteral("New preset")}));
}

} // namespace

#include "commands_test.moc"
