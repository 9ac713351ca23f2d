/*
 * Builds the main window, joins its parts together and handles opening, closing, saving and crop
 * mode. OpenFileManager holds the open photos and the current one; its signals drive the undo
 * group, crop widget, home screen and control states, while ImageLoader does the loading and
 * unloading. Paths pass a format filter and then a read probe before the manager gets them.
 * Ordinary saving leaves the window as the requestSaveFiles signal, whereas a job session saves
 * through saveJobFiles. The constructor depends on its order: form first, then connections and
 * settings, then the start-up files.
 */
#include "app/mainwindow/mainwindow.h"

#include <algorithm>

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUrl>
#include <QXmlStreamReader>

#include "app/mainwindow/aboutdialog.h"
#include "app/mainwindow/spacebarfilter.h"
#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "browsers/looks/looksmodel.h"
#include "document/imageloader.h"
#include "document/openfilemanager.h"
#include "document/photofileprobe.h"
#include "environment/environment.h"
#include "looks/lookcatalogueinstaller.h"
#include "looks/lookfolderscanner.h"
#include "looks/lookgroup.h"
#include "model/appstatemanager.h"
#include "model/qvtlparams.h"
#include "model/usagesummary.h"
#include "panels/strength/floatingwidget.h"
#include "presets/preset.h"
#include "presets/presetfilesystemsynchronizer.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "presets/presetusagesummary.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"
#include "views/imagearea.h"
#include "views/pageitemwidget.h"
#include "views/quickcorrectaction.h"
#include "views/waitingspinnerwidget.h"

// Takes ownership of startupOptions, which the destructor deletes. It must not be null, as it is
// read without a test from the first lines on.
MainWindow::MainWindow(StartupOptions *startupOptions, QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()), m_openFileManager(new OpenFileManager(this, 1)),
      m_startupOptions(startupOptions), m_ui(new Ui_MainWindow) {
  m_presetManager = new PresetManager();
  m_floatingWidget = new FloatingWidget(this);
  m_undoGroup = new QUndoGroup(this);
  m_globalOperations = new GlobalOperationsManager();
  m_imageLoader = new ImageLoader(1, this);
  m_imageLoader->setFullSizeBudget(m_startupOptions->maxPreloadedFullBytes);
  m_presetSynchronizer = new PresetFileSystemSynchronizer(this);

  // Creates the widgets behind m_ui, so every use of a form widget has to come after this call.
  m_ui->setupUi(this);
  // The form gives the right bar a minimum above its maximum; the bar is meant to be exactly as wide as
  // its maximum, which Qt does not enforce by itself.
  m_ui->right_toolbar->setMinimumWidth(m_ui->right_toolbar->maximumWidth());

  m_ui->filmStripWidget->setOpenFileManager(m_openFileManager);
  connect(m_ui->openFileBrowser, &OpenFileBrowserWidget::filenameComboBoxChanged, m_ui->filmStripWidget,
          &FilmStripWidget::centerScrollList);

  m_ui->presetWidget->updateSizePolicy();
  m_ui->looksViewWidget->updateSizePolicy();
  m_imageLoader->setUnloadQueueLimit(0);

  // Kept in a member because the destructor has to take this same handler off the manager and
  // delete it. Its first two callbacks pass on to the window's apply and cancel signals; the other
  // two do nothing.
  m_operationsHandler = new GlobalOperationsManager::Handler{
      [this] { emit applyActivated(); }, [this] { emit cancelActivated(); }, [] {}, [] {}};
  m_globalOperations->pushHandler(m_operationsHandler);
  m_ui->cropWidget->setGlobalOperationsManager(m_globalOperations);
  m_ui->graduatedFilterWidget->setGlobalOperationsManager(m_globalOperations);

  updateQuickCorrectButtons();
  // The undo group is rebuilt from the open photos at each change, so the stack of a closed photo
  // does not stay in it. stacks() returns a list by value, which is why stacks can be removed
  // inside the loop.
  connect(m_openFileManager, &OpenFileManager::openImagesChanged, this,
          [this](const QList<SharedVtlImage> &images) {
            for (QUndoStack *stack : m_undoGroup->stacks())
              m_undoGroup->removeStack(stack);
            for (const SharedVtlImage &image : images)
              m_undoGroup->addStack(image->undoStack());
          });

  QApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);

  setupUndoActions();

  m_ui->cropWidget->hide();
  connect(m_ui->cropWidget, &CropWidget::requestCropModeChange, this, &MainWindow::onCropModeChange);

  hideQuickCorrectWorkflowControls();
  m_ui->closeAndSaveButton->hide();
  connect(m_ui->closeAndSaveButton, &QPushButton::clicked, this, [this] {
    if (m_startupOptions->jobSession && m_openFileManager->currentImage())
      saveJobFiles({m_openFileManager->currentImage()}, false);
  });

  // Qt calls direct connections in the order they were made, so the crop widget hears of the
  // change before releaseCurrentImage runs. Swapping the two would let the window release the
  // photo first.
  connect(m_openFileManager, &OpenFileManager::currentFileWillChange, m_ui->cropWidget,
          &CropWidget::imageWillChange);
  connect(m_openFileManager, &OpenFileManager::currentFileWillChange, this, &MainWindow::releaseCurrentImage);
  connect(m_openFileManager, &OpenFileManager::currentFileIndexChanged, this,
          &MainWindow::updateCurrentImage);
  m_ui->progressLabel->setText(QString());
  m_ui->rightToolbarScrollAreaContents->setFixedWidth(300);

  setWindowIcon(QIcon(QStringLiteral(":/images/vtl-icon.png")));
  setWindowTitle(QStringLiteral("Vantelo Tessara"));

  if (const QScreen *screen = QGuiApplication::primaryScreen())
    m_devicePixelRatio = screen->devicePixelRatio();

  // A native menu bar, as on macOS, lies outside the window, so the bar is made an ordinary widget
  // before it is emptied and hidden.
  if (!m_startupOptions->standaloneUi) {
    m_ui->menubar->setNativeMenuBar(false);
    m_ui->menubar->clear();
    m_ui->menubar->hide();
  }

  setupHomeScreen();
  setHomeScreenVisible(m_openFileManager->openImages().isEmpty(), m_startupOptions->standaloneUi, false);
  m_ui->homeScreen->installEventFilter(this);
  connect(m_openFileManager, &OpenFileManager::openImagesChanged, this,
          [this](const QList<SharedVtlImage> &images) {
            setHomeScreenVisible(images.isEmpty(), m_startupOptions->standaloneUi, false);
          });

  m_ui->actionExport_To_API->setVisible(true);
  m_ui->plxButtonMainwindow->setVisible(launcherAvailable());

  connect(m_ui->jobPostprocessingWidget, &JobPostprocessingWidget::jobPostprocessingAction, this,
          &MainWindow::onJobPostprocessingAction);
  if (m_startupOptions->removeJobPostprocessing) {
    m_ui->jobPostprocessingWidget->hide();
    m_ui->verticalLayout_5->removeWidget(m_ui->jobPostprocessingWidget);
  }
  if (m_startupOptions->hideRawAdjustments) {
    m_ui->RawAdjustmentsWidget->hide();
    m_ui->verticalLayout_5->removeWidget(m_ui->RawAdjustmentsWidget);
  }
  m_ui->nUpViewButton->hide();

  // Pages: deferred to a later turn of the event loop, so that a page signal never re-enters its handler.
  if (m_startupOptions->preloadNeighbours)
    connect(
        this, &MainWindow::pageLoaded, this,
        [this](const QList<SharedVtlImage> &images) { updatePreloadCache(images, false); },
        Qt::QueuedConnection);
  connect(m_openFileManager, &OpenFileManager::currentPageChanged, this, &MainWindow::showPage,
          Qt::QueuedConnection);
  connect(
      m_openFileManager, &OpenFileManager::requestPreloadImages, this,
      [this](const QList<SharedVtlImage> &images) { updatePreloadCache(images, true); },
      Qt::QueuedConnection);
  // File browser navigation, the page and first/last actions and preset syncing are connected
  // under this option; without it, these connections are not made.
  if (m_startupOptions->presetFromOptions) {
    connect(m_openFileManager, &OpenFileManager::openFilesChanged, m_ui->openFileBrowser,
            &OpenFileBrowserWidget::setOpenFiles);
    connect(m_openFileManager, &OpenFileManager::currentFileIndexChanged, m_ui->openFileBrowser,
            [this](int index) { m_ui->openFileBrowser->setCurrentFileIndex(index); });
    connect(m_ui->openFileBrowser, &OpenFileBrowserWidget::requestSetCurrentFileIndex, m_openFileManager,
            &OpenFileManager::setCurrentFileIndex);
    connect(m_ui->openFileBrowser, &OpenFileBrowserWidget::requestNextPage, m_openFileManager,
            &OpenFileManager::selectNextPage);
    connect(m_ui->openFileBrowser, &OpenFileBrowserWidget::requestPreviousPage, m_openFileManager,
            &OpenFileManager::selectPreviousPage);
    connect(m_ui->actionNextPage, &QAction::triggered, m_openFileManager, &OpenFileManager::selectNextPage);
    connect(m_ui->actionPreviousPage, &QAction::triggered, m_openFileManager,
            &OpenFileManager::selectPreviousPage);
    connect(m_ui->actionFirstImage, &QAction::triggered, m_openFileManager,
            &OpenFileManager::selectFirstFile);
    connect(m_ui->actionLastImage, &QAction::triggered, m_openFileManager, &OpenFileManager::selectLastFile);
    connect(m_ui->syncButton, &QPushButton::clicked, m_openFileManager,
            &OpenFileManager::synchronizeCurrentPresetForward);
    connect(m_ui->actionSync, &QAction::triggered, m_openFileManager,
            &OpenFileManager::synchronizeCurrentPresetForward);
  }

  m_ui->cancelButton->setText(tr("Close"));
  // The caption follows the number of files given at start-up: two or more read "Save All", while
  // one or none reads "Save".
  m_ui->applyButton->setText(m_startupOptions->files.size() > 1 ? tr("Save All") : tr("Save"));

  connectStrengthControls();

  connectViews();

  connectPanels();

  connectViewButtons();

  restoreSettings();
  // Connected after restoreSettings, so toggles changed while restoring do not reach the slots
  // through these connections.
  connect(m_ui->leftToolBarToggle, SIGNAL(toggled(bool)), this, SLOT(on_leftToolBarToggled(bool)));
  connect(m_ui->rightToolBarToggle, SIGNAL(toggled(bool)), this, SLOT(on_rightToolBarToggled(bool)));

  connectPresets();
  connect(m_ui->histogram, &HistogramWidget::changed, this, &MainWindow::on_histogramClippingChanged);

  // Comes before the start-up files, because openStartupFiles tracks an event through
  // m_usageStore.
  startUsage();

  chooseStartPreset();
  if (m_canStart)
    openStartupFiles();
  // A job starts by itself when no files were given and it names a preset. With files on the
  // command line, openStartupFiles has already done the opening.
  if (m_canStart && m_startupOptions->jobSession && m_startupOptions->files.isEmpty() &&
      !m_startupOptions->job.presetName.isEmpty())
    startJob(m_startupOptions->job);
  // updateControlStates is connected further down, so it has missed whatever the start-up files
  // changed; the controls are set once by hand here.
  const bool opened = !m_openFileManager->openImages().isEmpty();
  m_ui->actionSync->setEnabled(opened);
  m_ui->syncButton->setEnabled(opened);
  enableImageControls(opened);
  m_ui->actionExport_To_API->setEnabled(opened);
  // The browsers hear of every later change; on the home screen they must know now that there is no photo.
  if (!opened)
    clearThumbnailPhotos();
  connect(m_openFileManager, &OpenFileManager::currentFileIndexChanged, this,
          &MainWindow::updateControlStates);
  connect(m_openFileManager, &OpenFileManager::openImagesChanged, this, &MainWindow::updateControlStates);

  connect(m_ui->presetWidget, &PresetWidget::requestCreateNewPreset, this,
          [this](PresetGroup *group, const QString &name) { createPreset(group, name); });
  connect(m_ui->presetWidget, &PresetWidget::requestDeletePreset, this, &MainWindow::deletePreset);
  connect(m_ui->presetWidget, &PresetWidget::requestDeleteGroup, this, &MainWindow::deleteGroup);

  m_ui->aboutButton->setText(tr("About v:") + versionText());
  createShortcutActions();
  keepFocusOffButtons();

  auto *spaceBarFilter = new SpaceBarFilter(this);
  // Installed on the application rather than on this window, so the filter sees key events
  // whichever widget has the focus.
  qApp->installEventFilter(spaceBarFilter);
  // Space changes the view while it is held: mode 0 on press and mode 2 on release. The release
  // sets that fixed mode rather than the one shown before the press.
  connect(spaceBarFilter, &SpaceBarFilter::spacePressed, this, [this] {
    if (ImageArea *current = currentArea())
      current->setDisplayMode(AbstractImageArea::DisplayMode(0));
  });
  connect(spaceBarFilter, &SpaceBarFilter::spaceReleased, this, [this] {
    if (ImageArea *current = currentArea())
      current->setDisplayMode(AbstractImageArea::DisplayMode(2));
  });

  // click() emits the button's clicked signal, so the stored mode goes through the same handlers
  // as a user's choice. A missing setting reads as 0 and gives the single view.
  if (QSettings().value(QStringLiteral("ViewMode"), 0).toInt() == 1)
    m_ui->doubleViewButton->click();
  else
    m_ui->singleViewButton->click();
  m_ui->autoCollapseButton->setChecked(QSettings().value(QStringLiteral("AutoCollapse"), true).toBool());

  m_ui->presetWidget->restoreFavorites();
  m_ui->looksViewWidget->loadFavorites();
}

MainWindow::~MainWindow() {
  if (QApplication::overrideCursor() != nullptr)
    QApplication::restoreOverrideCursor();
  // Favourites are read from the widgets through m_ui, so they must be saved before it is deleted
  // below.
  m_ui->presetWidget->saveFavorites();
  m_ui->looksViewWidget->saveFavorites();
  // The geometry and state are taken before the form goes, and stored after the usage export.
  const QByteArray geometry = saveGeometry();
  const QByteArray state = saveState(0);
  delete m_ui;
  // currentArea tests this pointer, so a call that arrives during the rest of the teardown gets
  // null instead of a deleted form.
  m_ui = nullptr;
  delete m_copiedParams;
  // The home screen's scene deletes the drop picture only while it shows it.
  if (m_dropImageItem != nullptr && m_dropImageItem->scene() == nullptr)
    delete m_dropImageItem;
  // Taken off the manager before it is deleted, so the manager does not keep a dangling pointer.
  m_globalOperations->removeHandler(m_operationsHandler);
  delete m_operationsHandler;
  // The crop and graduated filter widgets were handed this manager, so its deletion is deferred
  // rather than done on the spot.
  m_globalOperations->deleteLater();
  // The store is stopped before its events are exported, and both store and exporter must stay
  // alive until that is done.
  m_usageStore->Stop();
  m_usageExporter->exportToFile(m_usageStore, true);
  QSettings settings;
  // The spelling is part of the stored key; changing it would lose the geometry already saved
  // under it.
  settings.setValue(QStringLiteral("WindowGemetry"), geometry);
  settings.setValue(QStringLiteral("WindowState"), state);
  m_shownPageImages.clear();
  m_currentImageConnections.clear();
  m_currentImage.reset();
  m_latestPersistentPreset.reset();
  delete m_presetManager;
  delete m_usageStore;
  delete m_usageExporter;
  delete m_startupOptions;
}

// Sorts the command line's files in two steps: openableFiles drops unsupported formats and
// acceptable drops those that cannot be read. Of three files with one unsupported and one
// unreadable, openable has two, refused one and readable one, so a message appears and one photo
// opens. When nothing is left, m_canStart turns false and the constructor goes on without opening
// a photo.
void MainWindow::openStartupFiles() {
  const QStringList &files = m_startupOptions->files;
  if (files.isEmpty())
    return;
  const QStringList openable = OpenFileManager::openableFiles(files);
  QList<PhotoFileProbe::Refused> refused;
  const QStringList readable = PhotoFileProbe::acceptable(openable, &refused);
  if (!refused.isEmpty()) {
    showRefusedFilesMessage(files, openable, refused, readable.isEmpty());
    if (readable.isEmpty()) {
      qDebug() << "No start-up file can be opened; the window does not start";
      m_canStart = false;
    }
  } else if (openable.size() < files.size()) {
    // Reached with no refused file, so whatever is missing here was dropped for its format alone.
    if (openable.isEmpty()) {
      showUnsupportedFormatMessage(tr("Files are in unsupported format, the application will close"));
      qDebug() << "The file format is not supported; the window does not start";
      m_canStart = false;
    } else {
      showUnsupportedFormatMessage(tr("One or more files are in unsupported format"));
    }
  }
  if (readable.isEmpty())
    return;
  m_usageStore->EventTrack("import", "image_opened", double(readable.size()));
  m_openFileManager->setOpenFiles(readable);
}

void MainWindow::openFiles(QStringList files, bool select) {
  // A folder is replaced by its files just when it is the sole entry; in a longer list it goes to
  // the format filter as it stands.
  if (files.size() == 1 && QFileInfo(files.first()).isDir())
    files = OpenFileManager::listDirFiles(files.first());
  const QStringList openable = OpenFileManager::openableFiles(files);
  // Looked at before any page is made: a file that cannot be read never becomes a blank photo.
  QList<PhotoFileProbe::Refused> refused;
  const QStringList readable = PhotoFileProbe::acceptable(openable, &refused);
  // One message at most is shown: refused files take precedence over unsupported formats. The
  // false says the window stays open, unlike at start-up when nothing can be read.
  if (!refused.isEmpty())
    showRefusedFilesMessage(files, openable, refused, false);
  else if (openable.size() < files.size())
    showUnsupportedFormatMessage(QString());
  if (readable.isEmpty())
    return;
  m_usageStore->EventTrack("import", "image_opened", double(readable.size()));
  m_openFileManager->openFiles(readable, select, 0);
  // Gets the list as it was before filtering, including files that were not opened.
  routeRawFiles(files);
}

// Starts an unload for each open photo without waiting for it; the photos stay in the manager's
// list. unloadImage returns the future for callers that need to wait.
void MainWindow::unloadAllImages() {
  for (const SharedVtlImage &image : m_openFileManager->openImages())
    m_imageLoader->unload(image);
}

QFuture<void> MainWindow::unloadImage(const SharedVtlImage &image) {
  return m_imageLoader->unload(image);
}

// Null when the form is gone or no cell is current, so callers must test the result.
ImageArea *MainWindow::currentArea() const {
  if (m_ui == nullptr)
    return nullptr;
  PageItemWidget *cell = m_ui->pageGridView->currentCell();
  return cell != nullptr ? cell->imageArea() : nullptr;
}

// Moves the zoom connection from the old area to the new, so that an inactive area no longer
// reports its zoom. Either area may be null. The direct call brings the zoom display up to date at
// once, without waiting for the next change.
void MainWindow::activeImageAreaChanged(int, ImageArea *newArea, ImageArea *oldArea) {
  if (oldArea != nullptr)
    disconnect(oldArea, &ImageArea::zoomChanged, this, &MainWindow::activeImageAreaZoomChanged);
  if (newArea != nullptr) {
    connect(newArea, &ImageArea::zoomChanged, this, &MainWindow::activeImageAreaZoomChanged);
    activeImageAreaZoomChanged(newArea->zoom());
  }
  m_ui->cropWidget->setImageArea(newArea);
  m_ui->navigator->activeImageAreaChanged(newArea, oldArea);
  m_ui->pageGridView->setQuickCorrectButtonsVisible(false, false);
}

void MainWindow::on_applyProgress(int current, int total) {
  updateProgressIndicator(current, total);
}

void MainWindow::updateProgressIndicator(int iCur, int iTotal) {
  // Reaching the total counts as finished, and so does 0 of 0: 3 of 5 shows "loading...", 5 of 5
  // shows the save status.
  if (iCur >= iTotal)
    updateSaveStatus();
  else
    m_ui->progressLabel->setText(tr("loading..."));
}

void MainWindow::mainCancelClicked() {
  emit cancelActivated();
}

void MainWindow::mainApplyClicked() {
  emit applyActivated();
}

void MainWindow::on_actionOpen_triggered() {
  if (m_startupOptions->jobSession) {
    const QString start = QSettings().value(QStringLiteral("LastOpenPath")).toString();
    const QString folder = dialogs().existingFolder(this, tr("Select Source folder"), start);
    // A cancelled folder dialog returns an empty string and leaves the running session as it is.
    if (!folder.isEmpty())
      openJobSession(folder, true);
    return;
  }
  showOpenDialog();
}

void MainWindow::showOpenDialog() {
  QStringList patterns;
  // Formats jpg and png become the filter "Images (*.jpg *.png)".
  for (const QString &format : Environment::openableFormats())
    patterns.append(QStringLiteral("*.") + format);
  const QString filter = QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
  QSettings settings;
  // The dialog takes a path that does not exist for a file name and fills its name field with it (a
  // missing pictures folder reads "Pictures"): it starts from the nearest place that exists.
  QString start = QDir::cleanPath(settings
                                      .value(QStringLiteral("LastOpenPath"),
                                             QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                      .toString());
  // Climbs one folder at a time: if /home/u exists but Pictures does not, /home/u/Pictures/trip
  // goes to /home/u/Pictures and then /home/u.
  while (!start.isEmpty() && !QFileInfo::exists(start)) {
    const QString parent = QFileInfo(start).absolutePath();
    // A root is its own parent. Emptying the string there ends the loop, for instance on a drive
    // that is gone, and the home folder is used instead.
    start = parent == start ? QString() : parent;
  }
  if (start.isEmpty())
    start = QDir::homePath();
  const QStringList chosen =
      dialogs().openFileNames(this, tr("Select one or more files to open"), start, filter);
  // QDir(...).path() returns the path it was given, so the setting holds the first chosen file
  // itself, not its folder. If that file is later deleted, the climb above finds its folder.
  if (!chosen.isEmpty())
    settings.setValue(QStringLiteral("LastOpenPath"), QDir(chosen.first()).path());
  // A cancelled dialog passes an empty list, which shows no message.
  openFiles(chosen, true);
}

void MainWindow::on_actionClose_triggered() {
  m_openFileManager->closeCurrent();
}

void MainWindow::on_actionCloseAll_triggered() {
  // Not read again: these references keep the photos alive through closeAll and the unloading
  // below.
  const QList<SharedVtlImage> keep = m_openFileManager->openImages();
  m_openFileManager->closeAll();
  // Asks the loader rather than the manager, whose list closeAll has just been told to empty, so
  // preloaded photos are unloaded too.
  for (const SharedVtlImage &image : m_imageLoader->loadedOrLoading())
    m_imageLoader->unload(image);
}

void MainWindow::on_actionSave_triggered() {
  // Without a current photo nothing is emitted. Save and Save As send the same signal and differ
  // in its second argument, which is true for Save As.
  if (const SharedVtlImage image = m_openFileManager->currentImage())
    emit requestSaveFiles({image}, false);
}

void MainWindow::on_actionSaveAs_triggered() {
  if (const SharedVtlImage image = m_openFileManager->currentImage())
    emit requestSaveFiles({image}, true);
}

void MainWindow::on_actionSaveAll_triggered() {
  // A job session saves through its own path and must return here, or the photos would also be
  // sent out by the signal.
  if (m_startupOptions->jobSession) {
    saveJobFiles(m_openFileManager->openImages(), true);
    return;
  }
  emit requestSaveFiles(m_openFileManager->openImages(), false);
}

void MainWindow::onCropModeChange(bool enabled, bool userTriggered) {
  QSettings settings;
  ImageArea *area = currentArea();
  if (enabled) {
    // Noted before the click below changes the view. When crop mode was not entered by the user,
    // the view noted earlier is kept.
    if (userTriggered)
      settings.setValue(QStringLiteral("LastViewModeBeforeCropping"),
                        settings.value(QStringLiteral("ViewMode"), 0).toInt());
    if (area != nullptr)
      area->setZoomMode(AbstractImageArea::ZOOM_FIT);
    // Has to come before the buttons are disabled further down, since click() does nothing on a
    // disabled button.
    m_ui->singleViewButton->click();
    // Fetched again because switching to the single view can change which cell is current; the
    // area from before may no longer be the one shown.
    area = currentArea();
  }
  // Leaving crop mode sets the split display whatever was shown before cropping.
  if (area != nullptr)
    area->setDisplayMode(enabled ? AbstractImageArea::DISPLAY_CORRECTED : AbstractImageArea::DISPLAY_SPLIT);
  // The zoom and view controls stay locked while cropping, so the single view fitted to the window
  // that was set above holds until crop mode ends.
  const bool free = !enabled;
  setZoomActionsEnabled(free);
  QWidget *controls[] = {m_ui->zoomSlider,       m_ui->zoomIcon,        m_ui->singleViewButton,
                         m_ui->doubleViewButton, m_ui->viewResetButton, m_ui->zoomInButton,
                         m_ui->zoomOutButton};
  for (QWidget *control : controls)
    control->setEnabled(free);
  m_ui->actionDualView->setEnabled(free);
  m_ui->actionSingleView->setEnabled(free);
  m_ui->faceSelectionWidget->setFaceListEnabled(free);
  m_ui->faceSelectionWidget->setCropMode(enabled);
}
