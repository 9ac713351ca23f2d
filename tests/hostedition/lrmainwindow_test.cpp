/*
 * Runs the host edition's main window on photo files written to a temporary folder and checks what
 * is left behind: file bytes, exit codes, the remembered preset, box texts and replies to senders.
 * The fixture prepares identity, folders, resources, style sheet and translator before showWindow
 * builds a window, and TearDown takes them down again. Message boxes block the code that opens
 * them, so timers ticking inside the box's own event loop read and answer them. Handed-over photos
 * are fed straight into WindowMessages, with a real local socket pair only where the reply
 * matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
#include "environment/environment.h"
#include "hostedition/lrmainwindow.h"
#include "hostedition/presetlookup.h"
#include "hostedition/start/hostmessages.h"
#include "hostedition/windowmessages.h"
#include "hostedition/windowoptions.h"
#include "presets/preset.h"
#include "singleinstance/messageframer.h"
#include "tests/hostedition/hostphotos.h"
#include "tests/support/programlook.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Stays outside the unnamed namespace: Q_INIT_RESOURCE declares the initialiser in the scope where
// it is used, and inside a namespace that would name a function that does not exist.
static void registerHostResources() {
  Q_INIT_RESOURCE(presets);
  Q_INIT_RESOURCE(images);
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// The using-declarations change access only, so the tests reach the file manager and the widgets
// while the window behaves exactly as LRMainWindow does.
class TestLRWindow : public LRMainWindow {
public:
  using LRMainWindow::LRMainWindow;
  using LRMainWindow::openFileManager;
  using LRMainWindow::ui;
};

// Clicks through every box that comes up while `during` runs, saving the last one to `grab`; returns its
// texts.
// Empty when the box's label of that name shows its whole text at the size the box was given, else that text.
QString cutLabel(const QMessageBox *box, const char *name = "qt_msgbox_label") {
  // Qt gives the labels inside a QMessageBox fixed object names, so they are looked up by name. A
  // label that is not found yields a non-empty text, which fails callers that expect an empty
  // result and tells them why.
  const auto *label = box->findChild<QLabel *>(QLatin1String(name));
  if (label == nullptr)
    return QStringLiteral("no label ") + QLatin1String(name);
  bool fits = true;
  // A wrapping label runs out of height, so the height its text needs at the present width is
  // compared with the height it got. Without wrapping it runs out of width, and each line is
  // measured on its own because a newline starts a new one.
  if (label->wordWrap()) {
    fits = label->heightForWidth(label->width()) <= label->height();
  } else {
    for (const QString &line : label->text().split(QLatin1Char('\n')))
      fits = fits && label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width();
  }
  return fits ? QString() : label->text();
}

// Only boxes opened inside `during` are answered: the timer ticks while a box runs its event loop,
// and goes away when this function returns. With several boxes the result holds the last one's
// texts; with none it is empty, and `cut` keeps the value the caller gave it.
QString closeModals(const std::function<void()> &during, const QString &grab = QString(),
                    QString *cut = nullptr) {
  QString seen;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // Null when nothing modal is open; the cast then gives null too and the tick does nothing.
    // Modal widgets of other kinds are left open.
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      // Main text first, then a bar, then the informative text, as in "A|B". Callers rely on that
      // order when they check how the message starts.
      seen = box->text() + QLatin1Char('|') + box->informativeText();
      if (cut != nullptr)
        *cut = cutLabel(box);
      if (!grab.isEmpty()) {
        QDir().mkpath(VTL_GRAB_DIR);
        box->grab().save(QStringLiteral(VTL_GRAB_DIR "/") + grab);
      }
      // Comes last because it ends the box's event loop: the texts, the cut check and the picture
      // need the box while it is still shown.
      box->accept();
    }
  });
  closer.start(20);
  during();
  return seen;
}

// The host edition's start-up state: its identity, formats and resources, with empty user folders.
class LRWindowTest : public ::testing::Test {
protected:
  // A failed assertion in here skips the test body but still runs TearDown, which therefore checks
  // whether there is a window at all.
  void SetUp() override {
    moveUserFoldersInto(m_root);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_root.file("cache")));
    Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara LR v3"),
                                        QStringLiteral("3.7.0.1555"));
    Environment::setAppId("Vantelo Tessara v3");
    Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
    Environment::createDataFolders();
    Environment::setSupportedFormats(
        {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"), QStringLiteral("PNG")});
    registerHostResources();
    // Stored settings outlive the window that wrote them, so they are emptied to keep one test
    // from steering the next.
    QSettings().clear();
    QDir().mkpath(folder());
    // As the program starts its windows: the application's style sheet and a catalogue installed.
    QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The fixture owns the translator, as installing it does not hand over ownership. It has to
    // stay alive until TearDown has removed it. The box and button texts compared below are the
    // English ones.
    m_english.reset(Environment::appTranslator(QLocale(QLocale::English)));
    ASSERT_TRUE(m_english);
    QCoreApplication::installTranslator(m_english.get());
  }

  void TearDown() override {
    if (m_window)
      m_window->unloadAndWait();
    // The window goes while the translator and the style sheet are still in place, and only after
    // its unloading has been waited for.
    m_window.reset();
    // Apply and cancel ask a running event loop to end; with none running the request stays pending and
    // would end the next test's boxes at once. A turn of the application's loop takes it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    QCoreApplication::removeTranslator(m_english.get());
    qApp->setStyleSheet(QString());
  }

  QString folder() const { return QString::fromStdString(m_root.file("photos")); }

  // Writes the file anew on each call, so asking twice for the same name gives the same path.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  QString photo(const QString &name) {
    const QString path = folder() + QLatin1Char('/') + name;
    EXPECT_TRUE(writeHostPhoto(path));
    return path;
  }

  // The fixture keeps the window, so the returned pointer holds until m_window is reset or
  // replaced. A new window is built before the assignment destroys the old one; a test that wants
  // a second window unloads and resets the first beforehand.
  TestLRWindow *showWindow(const QStringList &files, const QString &caption) {
    m_window = std::make_unique<TestLRWindow>(windowOptions(files, caption));
    EXPECT_TRUE(m_window->canStart());
    m_window->resize(1400, 900);
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::processEvents();
    return m_window.get();
  }

  QStringList openPaths() const {
    QStringList paths;
    for (const SharedVtlImage &image : m_window->openFileManager()->openImages())
      paths.append(image->filePath());
    return paths;
  }

  // Gives an empty name both for a null image and for an image without a preset, so a comparison
  // fails instead of crashing.
  static QString presetNameOf(const SharedVtlImage &image) {
    return image && image->preset() ? image->preset()->name() : QString();
  }

  // Members are destroyed in reverse order, so the window and the translator go before the
  // temporary folder.
  TempDir m_root;
  std::unique_ptr<QTranslator> m_english;
  std::unique_ptr<TestLRWindow> m_window;
};

TEST_F(LRWindowTest, ApplyCorrectsEveryPhotoInPlaceAsTheUserLeftItAndRemembersThePreset) {
  const QStringList paths = {photo("a.jpg"), photo("b.jpg"), photo("c.jpg")};
  const QImage before = shownPicture(paths[0]);
  const QSharedPointer<Preset> chosen = getPresetWithName(QStringLiteral("Intelligent Auto"));
  ASSERT_TRUE(chosen);
  TestLRWindow *window = showWindow(paths, chosen->name());
  EXPECT_FLOAT_EQ(window->outputQuality(), 0.93f);
  const QList<SharedVtlImage> images = window->openFileManager()->openImages();
  ASSERT_EQ(images.size(), 3);
  EXPECT_EQ(presetNameOf(window->openFileManager()->currentImage()), chosen->name());
  EXPECT_TRUE(window->ui()->RawAdjustmentsWidget->isHidden());
  EXPECT_TRUE(window->ui()->cropWidget->isHidden());

  // The second photo's strength slider pulled to nothing: its file must show that, the others not.
  images[1]->setUberValue(0, NEW_STEP);
  QList<int> counted;
  // Runs directly within the apply, in the middle of the click below, which is what allows
  // pictures of the half-done state.
  QObject::connect(window, &LRMainWindow::applyProgress, [&](int value, int) {
    counted.append(value);
    if (value == 1) {
      QDir().mkpath(VTL_GRAB_DIR);
      window->grab().save(QStringLiteral(VTL_GRAB_DIR "/host-window-applying.png"));
      if (auto *dialog = window->findChild<QWidget *>(QStringLiteral("applyProgressDialog")))
        dialog->grab().save(QStringLiteral(VTL_GRAB_DIR "/host-apply-progress.png"));
    }
  });
  window->ui()->applyButton->click();

  // Three photos give four signals: a 0 at the start and then one step for each photo up to 3.
  EXPECT_EQ(counted, QList<int>({0, 1, 2, 3}));
  EXPECT_EQ(window->exitCode(), 0);
  EXPECT_TRUE(window->notCorrected().isEmpty());
  // The second photo must differ from both its neighbours: against the first it proves that its
  // own strength was used, against the third that this setting did not carry over to the photo
  // after it.
  const QImage a = shownPicture(paths[0]), b = shownPicture(paths[1]), c = shownPicture(paths[2]);
  ASSERT_EQ(a.size(), before.size());
  EXPECT_GT(meanDifference(a, before), 2.0);
  EXPECT_GT(meanDifference(c, before), 2.0);
  EXPECT_GT(meanDifference(a, b), 1.0);
  EXPECT_GT(meanDifference(c, b), 1.0);
  for (const QString &path : paths)
    EXPECT_EQ(exifMake(path), "TestCam") << path.toStdString();
  // Hidden files are counted as well, so a temporary or backup file left beside the three photos
  // would show here.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 3);

  const QByteArray remembered = fileBytes(Environment::lastUsedPresetPath());
  EXPECT_TRUE(remembered.startsWith("<?xml")) << remembered.left(80).toStdString();
  EXPECT_TRUE(remembered.contains("<profile")) << remembered.left(200).toStdString();

  // The next edit-in start begins with the remembered preset.
  window->unloadAndWait();
  m_window.reset();
  // The empty caption asks for no preset, so the name found afterwards can only match through the
  // remembered file.
  TestLRWindow *next = showWindow({photo("d.jpg")}, QString());
  EXPECT_EQ(presetNameOf(next->openFileManager()->currentImage()), chosen->name());
}

TEST_F(LRWindowTest, CancelTouchesNoFile) {
  const QStringList paths = {photo("a.jpg"), photo("b.jpg")};
  const QByteArray first = fileBytes(paths[0]), second = fileBytes(paths[1]);
  // An empty name matches no preset, and the lookup then falls back to the first built-in one,
  // which gives the window a valid caption.
  TestLRWindow *window = showWindow(paths, getPresetWithName(QString())->name());
  window->ui()->cancelButton->click();
  EXPECT_EQ(window->exitCode(), 0);
  EXPECT_EQ(fileBytes(paths[0]), first);
  EXPECT_EQ(fileBytes(paths[1]), second);
  EXPECT_FALSE(QFile::exists(Environment::lastUsedPresetPath()));
}

// One way to close the window and what must hold afterwards. Cancel is the only row in which the
// window stays.
struct HostCloseRow {
  const char *name;
  bool edited;
  // The button clicked in the question; empty when none is expected.
  const char *answer;
  // Judged by the first photo's bytes, which is also the photo that gets edited.
  bool filesCorrected;
  bool ended;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const HostCloseRow &row, std::ostream *out) {
  *out << row.name;
}

class HostCloseTest : public LRWindowTest, public ::testing::WithParamInterface<HostCloseRow> {};

TEST_P(HostCloseTest, ClosingWithChangesAsksAndKeepsTheExitCodes) {
  const HostCloseRow &row = GetParam();
  const QStringList paths = {photo("a.jpg"), photo("b.jpg")};
  const QByteArray first = fileBytes(paths[0]);
  TestLRWindow *window = showWindow(paths, getPresetWithName(QString())->name());
  if (row.edited)
    window->openFileManager()->openImages().at(0)->setUberValue(110, NEW_STEP);
  QString asked, cut;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr)
      return;
    asked = box->text();
    cut = cutLabel(box);
    QDir().mkpath(VTL_GRAB_DIR);
    box->grab().save(QStringLiteral(VTL_GRAB_DIR "/host-close-question.png"));
    // Buttons are matched by their visible text, so the answers in the table must be spelled as
    // the English catalogue shows them. The handler returns straight after the click, as the
    // question is then answered.
    for (QAbstractButton *button : box->buttons())
      if (button->text() == QLatin1String(row.answer)) {
        button->click();
        return;
      }
    // Reached when no button carries the expected text. Accepting the box keeps the test from
    // hanging, and the checks below then report the mismatch.
    box->accept();
  });
  answerer.start(20);
  bool exited = false;
  // The code -7 is the test's own mark for "the window did not end the loop". In the Cancel row
  // close returns, the loop exits with -7 and `exited` becomes false, as the row says. In the
  // other rows the window's own quit gives 0.
  int code = -1;
  // The window's end asks the event loop to quit: a loop of the test's own hears it.
  QTimer::singleShot(0, window, [&] {
    window->close();
    // The question has been answered once close returns: a window that stays ends the test's loop here.
    if (!row.ended)
      QCoreApplication::exit(-7);
  });
  // A bound for a window that fails to end.
  QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(-7); });
  code = QApplication::exec();
  exited = code != -7;
  answerer.stop();
  EXPECT_EQ(asked.isEmpty(), !row.edited) << asked.toStdString();
  if (row.edited) {
    // Two photos are open but only one was edited, so the question has to count changes and not
    // open photos.
    EXPECT_EQ(asked, QStringLiteral("1 photo has changes that are not saved."));
    EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.toStdString();
  }
  EXPECT_EQ(exited, row.ended);
  if (row.ended) {
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(fileBytes(paths[0]) != first, row.filesCorrected);
}

const HostCloseRow kHostCloseRows[] = {
    {"Unchanged", false, "", false, true},
    {"Cancel", true, "Cancel", false, false},
    {"DontSave", true, "Don't save", false, true},
    {"Save", true, "Save", true, true},
};

// The row's name becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores; hence "DontSave" beside the answer "Don't save".
INSTANTIATE_TEST_SUITE_P(Answers, HostCloseTest, ::testing::ValuesIn(kHostCloseRows),
                         [](const ::testing::TestParamInfo<HostCloseRow> &param) {
                           return std::string(param.param.name);
                         });

TEST_F(LRWindowTest, TheAboutButtonShowsThisEditionsVersion) {
  TestLRWindow *window = showWindow({}, QString());
  EXPECT_EQ(window->ui()->aboutButton->text(), QStringLiteral("About v:3.7.0.1555"));
}

// A desktop theme that puts its stock icons on dialog buttons.
class IconButtonsStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *data) const override {
    // A style that answers 1 here makes Qt put stock icons on standard buttons, so icons missing
    // in the test below are not merely a theme that offers none.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
      return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

TEST_F(LRWindowTest, TheWindowsBoxesShowNoStockIconsOnTheirButtons) {
  // Only the name is kept: setStyle deletes the style it replaces, so the old one has to be
  // created again afterwards.
  const QString styleName = qApp->style()->objectName();
  QApplication::setStyle(new IconButtonsStyle(QStyleFactory::create(styleName)));
  QMessageBox box;
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  // Both icons are read while the icon style is active, and the old style is back before the
  // expectations run.
  const bool okHasIcon = !box.button(QMessageBox::Ok)->icon().isNull();
  const bool cancelHasIcon = !box.button(QMessageBox::Cancel)->icon().isNull();
  QApplication::setStyle(styleName);
  EXPECT_FALSE(okHasIcon);
  EXPECT_FALSE(cancelHasIcon);
}

// The program's large boxes under its style sheet, with sentences of its own, short and long. A sentence
// a little wider than the box's least width was cut on a full-size screen; the offscreen platform's small
// screen makes Qt wrap every such box, so the cut shows when the suite runs on a real display.
TEST_F(LRWindowTest, LargeBoxesShowTheirSentencesWhole) {
  const ProgramLook look;
  // Whether a sentence fits depends on the font's widths, so a fallback font would make the
  // measurements below meaningless.
  ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Open Sans"));
  const struct {
    const char *text, *informative;
  } rows[] = {
      {"1 photo could not be corrected and was left as it was.", "/tmp/p/a.jpg"},
      {"12 photos could not be corrected and were left as they were.", "/tmp/p/a.jpg\n/tmp/p/b.jpg"},
      {"No preset could be loaded, the application will close", ""},
      {"You don't have write permissions for this folder.", "Please select a different one."},
      {"This will terminate your current session.\nAny unsaved changes will be lost.", ""},
      {"Corrections complete, 12 photos saved.\n3 photos not saved.", ""},
      {"Open", "You are opening RAW files. Would you like to develop them in the RAW Editor or open them "
               "directly?"},
  };
  for (const auto &row : rows) {
    QMessageBox box;
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setText(QString::fromUtf8(row.text));
    box.setInformativeText(QString::fromUtf8(row.informative));
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    // The labels get their final sizes only once the box is laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(cutLabel(&box).isEmpty()) << "cut: " << row.text;
    // Qt creates the informative label only for a non-empty text; without this check cutLabel
    // would report the label as missing.
    if (*row.informative != '\0') {
      EXPECT_TRUE(cutLabel(&box, "qt_msgbox_informativelabel").isEmpty()) << "cut: " << row.informative;
    }
  }
}

TEST_F(LRWindowTest, ApplyWithoutPhotosLeavesTheRememberedPresetAsItWas) {
  // Filled with a recognisable content first, so that both an overwritten and a deleted file would
  // be noticed.
  QFile remembered(Environment::lastUsedPresetPath());
  ASSERT_TRUE(remembered.open(QIODevice::WriteOnly));
  remembered.write("<?xml version=\"1.0\"?>\n<profile/>\n");
  remembered.close();
  const QByteArray kept = fileBytes(remembered.fileName());
  TestLRWindow *window = showWindow({}, QString());
  window->ui()->applyButton->click();
  EXPECT_EQ(window->exitCode(), 0);
  EXPECT_EQ(fileBytes(remembered.fileName()), kept);
}

TEST_F(LRWindowTest, PhotosThatCannotBeWrittenAreNamedLeftAsTheyWereAndFailTheApply) {
  // The program's look: the box's sentence is wider than its short names and must show whole.
  const ProgramLook look;
  const QString good = photo("good.jpg"), locked = photo("locked.jpg"), kept = photo("ro.jpg");
  for (const QString &path : {locked, kept})
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const QByteArray lockedBytes = fileBytes(locked), goodBytes = fileBytes(good);
  TestLRWindow *window = showWindow({good, locked, kept}, getPresetWithName(QString())->name());
  // Starts non-empty so that the check below also fails when no box comes up; cutLabel replaces it
  // once one does.
  QString cut = QStringLiteral("no box");
  const QString message = closeModals([&] { window->ui()->applyButton->click(); },
                                      QStringLiteral("host-not-corrected.png"), &cut);
  EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.toStdString();
  // Each named once, with why it was left alone.
  for (const QString &path : {locked, kept})
    EXPECT_TRUE(
        message.contains(QDir::toNativeSeparators(path) + QStringLiteral(": the file is not writable")))
        << message.toStdString();
  EXPECT_EQ(message.count(QStringLiteral("locked.jpg")), 1) << message.toStdString();
  EXPECT_TRUE(message.startsWith(QStringLiteral("2 photos could not"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("good.jpg"))) << message.toStdString();
  // One good photo among three does not make the apply a success: the exit code tells the host
  // that some were left out, while the good one is corrected all the same.
  EXPECT_EQ(window->exitCode(), LRMainWindow::notAllCorrectedExitCode);
  EXPECT_EQ(window->notCorrected(), QStringList({locked, kept}));
  EXPECT_EQ(fileBytes(locked), lockedBytes);
  EXPECT_NE(fileBytes(good), goodBytes);
}

TEST_F(LRWindowTest, PhotosHandedOverAreAppendedWithoutTakingTheCurrentPhotoAway) {
  const QString open = photo("open.jpg");
  TestLRWindow *window = showWindow({open}, getPresetWithName(QString())->name());
  WindowMessages messages(window);
  // Names that a separator or a line-based framing would cut apart.
  const QStringList sent = {photo("x::y.jpg"), photo("line\nbreak.jpg"), photo("a:b.jpg")};
  // The null socket means that there is no sender to answer; only the opening of the photos is
  // looked at here.
  messages.onMessage(1, HostMessages::joinPaths(sent), nullptr);
  // Nothing that is no path list opens anything: the old separator form, a cut list, the quit request.
  const QByteArray whole = HostMessages::joinPaths({photo("w.jpg")});
  for (const QByteArray &odd :
       {QByteArray("::"), (photo("w.jpg") + "::").toUtf8(), whole.left(whole.size() - 1), HostMessages::quit})
    messages.onMessage(1, odd, nullptr);
  EXPECT_EQ(openPaths(), QStringList({open}) + sent);
  EXPECT_EQ(window->openFileManager()->currentImage()->filePath(), open);
  const QString desktop = photo("z.jpg");
  messages.onOpenFile(desktop);
  EXPECT_EQ(openPaths().last(), desktop);
  EXPECT_EQ(window->openFileManager()->currentImage()->filePath(), open);
}

TEST_F(LRWindowTest, AnEmptyWindowMakesTheFirstHandedOverPhotoCurrent) {
  TestLRWindow *window = showWindow({}, QString());
  WindowMessages messages(window);
  const QStringList sent = {photo("x.jpg"), photo("y.jpg")};
  // With nothing open there is no current photo to protect, so the first of the list takes that
  // place.
  messages.onMessage(1, HostMessages::joinPaths(sent), nullptr);
  EXPECT_EQ(openPaths(), sent);
  ASSERT_TRUE(window->openFileManager()->currentImage());
  EXPECT_EQ(window->openFileManager()->currentImage()->filePath(), sent[0]);
}

TEST_F(LRWindowTest, PhotosHandedOverWhileTheApplyRunsAreNotOpened) {
  const QStringList paths = {photo("a.jpg"), photo("b.jpg")};
  TestLRWindow *window = showWindow(paths, getPresetWithName(QString())->name());
  WindowMessages messages(window);
  const QString late = photo("late.jpg");
  // Delivers the message in the middle of the apply, at the step after the first photo, when the
  // set of open photos must no longer change.
  QObject::connect(window, &LRMainWindow::applyProgress, [&](int value, int) {
    if (value == 1)
      messages.onMessage(1, HostMessages::joinPaths({late}), nullptr);
  });
  window->ui()->applyButton->click();
  EXPECT_EQ(openPaths(), paths);
  EXPECT_EQ(window->exitCode(), 0);
}

// A connection like a later start's: the handler answers on `toSender`, the test reads `fromPrimary`.
struct SenderLink {
  // Owns the socket that `toSender` points to, so that pointer is good only as long as this link
  // lives.
  QLocalServer server;
  std::unique_ptr<QLocalSocket> fromPrimary = std::make_unique<QLocalSocket>();
  QLocalSocket *toSender = nullptr;

  explicit SenderLink(const QString &name) {
    // Clears a socket file that a crashed run may have left behind, which would otherwise make
    // listen fail on Unix.
    QLocalServer::removeServer(name);
    EXPECT_TRUE(server.listen(name));
    fromPrimary->connectToServer(name);
    EXPECT_TRUE(server.waitForNewConnection(5000));
    toSender = server.nextPendingConnection();
    EXPECT_TRUE(fromPrimary->waitForConnected(5000));
  }

  // Collects bytes until the framer yields a whole message, since a reply may arrive in pieces. At
  // most 50 waits of 100 ms, about five seconds, then an empty result that equals none of the
  // expected replies.
  QByteArray reply() {
    MessageFramer framer;
    for (int attempt = 0; attempt < 50; ++attempt) {
      // Bytes that have already arrived are checked first, because waitForReadyRead waits for new
      // data and would miss them.
      if (fromPrimary->bytesAvailable() > 0 || fromPrimary->waitForReadyRead(100)) {
        framer.append(fromPrimary->readAll());
        const QList<QByteArray> messages = framer.takeMessages();
        if (!messages.isEmpty())
          return messages.first();
      }
    }
    return QByteArray();
  }
};

TEST_F(LRWindowTest, ASenderHearsZeroBusyWhileTheApplyRunsOrUnreadable) {
  const QStringList paths = {photo("a.jpg"), photo("b.jpg")};
  TestLRWindow *window = showWindow(paths, getPresetWithName(QString())->name());
  WindowMessages messages(window);
  // The process id keeps two runs at the same time from listening on one name.
  const QString name = QStringLiteral("vtl-host-test-%1").arg(QCoreApplication::applicationPid());
  SenderLink before(name);
  messages.onMessage(1, HostMessages::joinPaths({photo("c.jpg")}), before.toSender);
  EXPECT_EQ(before.reply(), "0");
  SenderLink unreadable(name + QStringLiteral("-unreadable"));
  messages.onMessage(1, (photo("d.jpg") + "::").toUtf8(), unreadable.toSender);
  EXPECT_EQ(unreadable.reply(), QByteArray::number(HostMessages::unreadableReply));
  QByteArray during;
  QObject::connect(window, &LRMainWindow::applyProgress, [&](int value, int) {
    if (value != 1)
      return;
    // Sent and answered inside the progress signal, while the apply stands still. The busy reply
    // therefore has to be given at once; one put off until the apply ends would leave `during`
    // empty.
    SenderLink link(name + QStringLiteral("-apply"));
    messages.onMessage(1, HostMessages::joinPaths({photo("late.jpg")}), link.toSender);
    during = link.reply();
  });
  window->ui()->applyButton->click();
  EXPECT_EQ(during, QByteArray::number(HostMessages::busyReply));
}

} // namespace
