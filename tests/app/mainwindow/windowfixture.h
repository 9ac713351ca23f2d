#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <ostream>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "app/mainwindow/vtlmainwindow.h"
#include "environment/environment.h"
#include "save/vtlsavefilestask.h"
#include "tests/support/programlook.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out) {
  *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// The window with its form in reach of the tests.
class TestWindow : public VTLMainWindow {
public:
  using TaskFactory = std::function<QSharedPointer<VtlSaveFilesTask>(const QList<SharedVtlImage> &)>;
  using VTLMainWindow::openFileManager;
  using VTLMainWindow::presetManager;
  using VTLMainWindow::startupOptions;
  using VTLMainWindow::ui;
  using VTLMainWindow::VTLMainWindow;
  // Drag events reach a widget only through a running drag, so the tests call the handlers themselves.
  using VTLMainWindow::dragEnterEvent;
  using VTLMainWindow::dropEvent;

  TaskFactory taskFactory;
  int tasksCreated = 0;

protected:
  QSharedPointer<VtlSaveFilesTask> createSaveTask(const QList<SharedVtlImage> &images,
                                                  const SaveDialogOptions &options) override {
    ++tasksCreated;
    return taskFactory ? taskFactory(images) : VTLMainWindow::createSaveTask(images, options);
  }
};

inline void registerProgramResources() {
  Q_INIT_RESOURCE(images);
  Q_INIT_RESOURCE(presets);
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

// Takes the built-in presets out of the resources, as a broken installation would.
inline void unregisterBuiltinPresets() {
  Q_CLEANUP_RESOURCE(presets);
}

// Every test starts from empty user folders and settings, with the program's identity, resources and
// formats, as start-up leaves them.
class WindowTest : public ::testing::Test {
public:
  static QString closeNextModal(const std::function<void()> &during, const QString &buttonText = QString());

protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_root.file("cache")));
    Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara v3"),
                                        QStringLiteral("3.7.0.1609"));
    Environment::setAppId("Vantelo Tessara v3");
    Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
    Environment::createDataFolders();
    QStringList formats = {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("bmp"),
                           QStringLiteral("png")};
    Environment::setSupportedFormats(formats + Environment::rawExtensions());
    registerProgramResources();
    QSettings().clear();
    // The program always runs with a catalogue installed; English holds the plural forms.
    m_english.reset(Environment::appTranslator(QLocale(QLocale::English)));
    ASSERT_TRUE(m_english);
    QCoreApplication::installTranslator(m_english.get());
  }

  void TearDown() override {
    m_window.reset();
    QApplication::processEvents();
    QCoreApplication::removeTranslator(m_english.get());
  }

  static StartupOptions *standaloneOptions(const QStringList &files = {}) {
    auto *options = new StartupOptions;
    options->preloadNeighbours = true;
    options->standaloneUi = true;
    options->presetFromOptions = true;
    options->files = files;
    options->startPresetName = QStringLiteral("Intelligent Auto");
    return options;
  }

  TestWindow *makeWindow(const QStringList &files = {}) {
    m_window = std::make_unique<TestWindow>(standaloneOptions(files));
    return m_window.get();
  }

  TestWindow *showWindow(const QStringList &files = {}, const QSize &size = QSize(1600, 1000)) {
    TestWindow *window = makeWindow(files);
    window->setWindowState(Qt::WindowNoState);
    window->resize(size);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return window;
  }

  // A small photo of the given name in the test's photo folder.
  QString photo(const QString &name, const QSize &size = QSize(64, 48)) {
    const QString folder = QString::fromStdString(m_root.file("photos"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    EXPECT_TRUE(image.save(path));
    return path;
  }

  TempDir m_root;
  std::unique_ptr<QTranslator> m_english;
  std::unique_ptr<TestWindow> m_window;
};

// The window under the program's style sheet and font, as a user sees it.
class LookedWindowTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    m_look = std::make_unique<ProgramLook>();
    ASSERT_TRUE(m_look->loaded());
  }
  void TearDown() override {
    m_window.reset();
    m_look.reset();
    WindowTest::TearDown();
  }

private:
  std::unique_ptr<ProgramLook> m_look;
};

// Runs `during` while a modal box is up and closes the box; returns the texts the box showed.
inline QString WindowTest::closeNextModal(const std::function<void()> &during, const QString &buttonText) {
  QString seen;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    // A running save's progress is not the box waited for: closing it would cancel the save.
    if (modal == nullptr || modal->inherits("QProgressDialog"))
      return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      seen = box->text() + QLatin1Char('|') + box->informativeText();
      // Buttons in the order they were added, which is their role order in the box.
      QStringList buttons;
      for (QAbstractButton *button : box->buttons())
        buttons.append(box->buttonRole(button) == QMessageBox::AcceptRole
                           ? QStringLiteral("~") + button->text()
                           : button->text());
      buttons.sort();
      for (QString text : buttons)
        seen += QLatin1Char('|') + text.remove(QLatin1Char('~'));
      for (QAbstractButton *button : box->buttons())
        if (!buttonText.isEmpty() && button->text() == buttonText) {
          button->click();
          return;
        }
    } else {
      seen = modal->metaObject()->className();
    }
    modal->close();
  });
  closer.start(20);
  during();
  return seen;
}
