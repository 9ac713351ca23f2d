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

namespace {

const char *const kVersion = "3.7.0.1609";

// Each program sets its own version (the host edition has another); the standalone's is the fallback.
QString versionText() {
  const QString version = QCoreApplication::applicationVersion();
  return version.isEmpty() ? QLatin1String(kVersion) : version;
}

const QStringList &builtinPresetFiles() {
  static const QStringList files = {QStringLiteral(":/presets/tessara.preset"),
                                    QStringLiteral(":/presets/quarvel_exposure.preset"),
                                    QStringLiteral(":/presets/quarvel_color.preset"),
                                    QStringLiteral(":/presets/quarvel_detail.preset"),
                                    QStringLiteral(":/presets/quarvel_eyes.preset"),
                                    QStringLiteral(":/presets/quarvel_skin.preset"),
                                    QStringLiteral(":/presets/quarvel_lifestyle.preset"),
                                    QStringLiteral(":/presets/outdoors.preset")};
  return files;
}

// The groups of one look folder, owned by the window from here on.
QList<LookGroup *> scanLooks(const QString &root, const QString &prefix, QObject *owner) {
  LookFolderScanner scanner(root);
  scanner.scan(prefix);
  const QList<LookGroup *> groups = scanner.looks();
  for (LookGroup *group : groups) {
    group->setParent(owner);
    group->setOwnsLooks(true);
  }
  return groups;
}

} // namespace

MainWindow::MainWindow(StartupOptions *startupOptions, QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()), m_openFileManager(new OpenFileManager(this, 1)),
      m_startupOptions(startupOptions), m_ui(new Ui_MainWindow) {
  m_presetManager = new PresetManager();
  m_floatingWidget = new FloatingWidget(this);
  m_undoGroup = new QUndoGroup(this);
  m_globalOperations = new GlobalOperationsManager();
  m_imageLoader = new ImageLoader(1, this);
  m_presetSynchronizer = new PresetFileSystemSynchronizer(this);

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

  m_operationsHandler = new GlobalOperationsManager::Handler{
      [this] { emit applyActivated(); }, [this] { emit cancelActivated(); }, [] {}, [] {}};
  m_globalOperations->pushHandler(m_operationsHandler);
  m_ui->cropWidget->setGlobalOperationsManager(m_globalOperations);
  m_ui->graduatedFilterWidget->setGlobalOperationsManager(m_globalOperations);

  updateQuickCorrectButtons();
  connect(m_openFileManager, &OpenFileManager::openImagesChanged, this,
          [this](const QList<SharedVtlImage> &images) {
            for (QUndoStack *stack : m_undoGroup->stacks())
              m_undoGroup->removeStack(stack);
            for (const SharedVtlImage &image : images)
              m_undoGroup->addStack(image->undoStack());
          });

  QApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);

  QAction *undoAction = m_undoGroup->createUndoAction(this, QString());
  QAction *redoAction = m_undoGroup->createRedoAction(this, QString());
  undoAction->setShortcut(QKeySequence::Undo);
  undoAction->setIcon(m_ui->undoButton->icon());
  redoAction->setShortcut(QKeySequence::Redo);
  redoAction->setIcon(m_ui->redoButton->icon());
  if (m_ui->menuEdit->actions().isEmpty()) {
    m_ui->menuEdit->addAction(undoAction);
    m_ui->menuEdit->addAction(redoAction);
    m_ui->menuEdit->addSeparator();
  } else {
    QAction *first = m_ui->menuEdit->actions().first();
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_ui->menuEdit->insertActions(first, {undoAction, redoAction, separator});
  }
  m_ui->undoButton->setDefaultAction(undoAction);
  m_ui->redoButton->setDefaultAction(redoAction);
  m_ui->undoButton->setEnabled(undoAction->isEnabled());
  m_ui->redoButton->setEnabled(redoAction->isEnabled());

  m_ui->cropWidget->hide();
  connect(m_ui->cropWidget, &CropWidget::requestCropModeChange, this, &MainWindow::onCropModeChange);

  hideQuickCorrectWorkflowControls();
  m_ui->closeAndSaveButton->hide();
  connect(m_ui->closeAndSaveButton, &QPushButton::clicked, this, [this] {
    if (m_startupOptions->jobSession && m_openFileManager->currentImage())
      saveJobFiles({m_openFileManager->currentImage()}, false);
  });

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
  m_ui->applyButton->setText(m_startupOptions->files.size() > 1 ? tr("Save All") : tr("Save"));

  connect(m_floatingWidget, &FloatingWidget::uberChanged, this, &MainWindow::on_uberChanged);
  connect(m_ui->strengthWidget, &StrengthWidget::valueChanged, this, &MainWindow::on_uberChanged);
  connect(m_ui->strengthWidget, &StrengthWidget::strengthReset, this, [this] {
    if (const SharedVtlImage image = m_openFileManager->currentImage())
      image->setUberValue(100, NEW_STEP, false);
  });
  setStrengthControls(100);
  m_floatingWidget->setLooksDefaultStrength(defaultParams().iOutLUTstrength);
  connect(m_floatingWidget, &FloatingWidget::looksChanged, m_ui->looksWidget, &LooksWidget::setStrength);

  connect(m_ui->pageGridView, &PageGridView::requestCurrentImageChange, m_openFileManager,
          [this](int idxOnPage) { m_openFileManager->selectFileByIndexOnCurrentPage(idxOnPage); });
  ImageArea *area = currentArea();
  m_ui->navigator->attachImageArea(area, 0);
  m_ui->graduatedFilterWidget->activeImageAreaChanged(0, area, nullptr);
  connect(m_ui->pageGridView, &PageGridView::activeImageAreaChanged, this,
          &MainWindow::activeImageAreaChanged);
  connect(m_ui->pageGridView, &PageGridView::activeImageAreaChanged, m_ui->graduatedFilterWidget,
          &GraduatedFilterWidget::activeImageAreaChanged);
  if (area != nullptr)
    connect(area, &ImageArea::zoomChanged, this, &MainWindow::on_activeImageArea_zoomChanged);
  connect(m_ui->zoomSlider, &QSlider::valueChanged, this, [this](int percent) {
    if (ImageArea *current = currentArea())
      current->setZoom(float(percent / (m_devicePixelRatio * 100.0)));
  });
  connect(m_ui->faceSelectionWidget, &FaceSelectionWidget::faceSelected, this, [this](const QRect &face) {
    ImageArea *current = currentArea();
    if (current == nullptr)
      return;
    const QRect region(std::max(0, face.x() - face.width() / 2), std::max(0, face.y() - face.height() / 2),
                       2 * face.width(), 2 * face.height());
    current->setShownRegion(current->regionLimitedToMaxZoom(region));
  });

  scanLookFolders();
  connect(m_ui->looksViewWidget, &LooksViewWidget::strengthChanged, m_ui->looksWidget,
          &LooksWidget::setStrength);
  connect(m_ui->looksWidget, &LooksWidget::changed, this, [this](bool moving) {
    m_floatingWidget->setLooksStrength(m_ui->looksWidget->strength());
    on_settingsChanged(moving);
  });
  connect(m_ui->toneWidget, &ToneWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->colorWidget, &ColorWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->detailsWidget, &DetailsWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->faceWidget, &FaceWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->eyesWidget, &EyesWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->skinWidget, &SkinWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->makeupWidget, &MakeupWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->preprocessWidget, &PreprocessWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->pageGridView, &PageGridView::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->finishingToolsWidget, &FinishingToolsWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->graduatedFilterWidget, &GraduatedFilterWidget::changed, this,
          &MainWindow::on_settingsChanged);
  connect(m_ui->quickCorrectWidget, &QuickCorrectWidget::changed, this, &MainWindow::on_settingsChanged);
  connect(m_ui->RawAdjustmentsWidget, &RAWAdjustmentsWidget::changed, this,
          &MainWindow::on_settingsChanged_raw);
  connect(m_ui->RawAdjustmentsWidget, &RAWAdjustmentsWidget::requestEditor, this,
          &MainWindow::onRawEditorRequested);
  connect(m_ui->cancelButton, &QPushButton::clicked, this, &MainWindow::mainCancelClicked);
  connect(m_ui->applyButton, &QPushButton::clicked, this, &MainWindow::mainApplyClicked);

  // The panel list of the automatic collapse, by signature so that every panel's own slot is reached.
  const QWidget *collapsing[] = {
      m_ui->colorWidget,         m_ui->detailsWidget,        m_ui->eyesWidget,
      m_ui->toneWidget,          m_ui->faceWidget,           m_ui->makeupWidget,
      m_ui->skinWidget,          m_ui->finishingToolsWidget, m_ui->graduatedFilterWidget,
      m_ui->RawAdjustmentsWidget};
  for (const QWidget *panel : collapsing)
    connect(m_ui->autoCollapseButton, SIGNAL(toggled(bool)), panel, SLOT(setAutoCollapse(bool)));
  connect(m_ui->autoCollapseButton, &QRadioButton::toggled, this,
          [](bool on) { QSettings().setValue(QStringLiteral("AutoCollapse"), on); });

  connect(m_ui->showButton, &QToolButton::toggled, this, [this](bool shown) {
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QStringLiteral("ShowNavigator"), shown);
  });
  connect(this, &MainWindow::pageSizeChanged, m_openFileManager, &OpenFileManager::setPageSize);
  connect(this, &MainWindow::pageSizeChanged, this, [this](int n) {
    m_ui->actionNextPage->setText(tr("Next Image(s)", nullptr, n));
    m_ui->actionPreviousPage->setText(tr("Previous Image(s)", nullptr, n));
  });
  connect(m_ui->singleViewButton, &QToolButton::clicked, this, [this] {
    emit pageSizeChanged(1);
    m_ui->pageGridView->setCurrentViewMode(ImageArea::ViewMode(0));
    if (ImageArea *current = currentArea())
      current->centerPreviewSlider();
    QTimer::singleShot(0, this, [this] {
      if (ImageArea *current = currentArea())
        m_ui->pageGridView->setZoomMode(current->zoomMode());
    });
    QSettings().setValue(QStringLiteral("ViewMode"), 0);
  });
  connect(m_ui->doubleViewButton, &QToolButton::clicked, this, [this] {
    emit pageSizeChanged(1);
    m_ui->pageGridView->setCurrentViewMode(ImageArea::ViewMode(1));
    if (ImageArea *current = currentArea())
      m_ui->pageGridView->setZoomMode(current->zoomMode());
    QSettings().setValue(QStringLiteral("ViewMode"), 1);
  });
  connect(m_ui->viewResetButton, &QPushButton::clicked, this, [this] {
    m_ui->singleViewButton->setChecked(true);
    emit pageSizeChanged(1);
    m_ui->pageGridView->setCurrentViewMode(ImageArea::ViewMode(0));
    QTimer::singleShot(100, this, [this] {
      if (ImageArea *current = currentArea())
        current->resetPreviewSlider();
    });
    QSettings().setValue(QStringLiteral("ViewMode"), 0);
  });
  connect(m_ui->actionSingleView, &QAction::triggered, m_ui->singleViewButton, &QToolButton::click);
  connect(m_ui->actionDualView, &QAction::triggered, m_ui->doubleViewButton, &QToolButton::click);
  connect(m_ui->actionShow_Face_Detection, &QAction::triggered, this,
          [](bool checked) { AppStateManager::instance()->setShowFaceRects(checked); });
  connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this, [this] {
    m_ui->actionShow_Face_Detection->setChecked(AppStateManager::instance()->showFaceRects());
  });
  connect(m_ui->actionExport_To_API, &QAction::triggered, this, [this] { onExportToAPI(this); });

  restoreSettings();
  connect(m_ui->leftToolBarToggle, SIGNAL(toggled(bool)), this, SLOT(on_leftToolBarToggled(bool)));
  connect(m_ui->rightToolBarToggle, SIGNAL(toggled(bool)), this, SLOT(on_rightToolBarToggled(bool)));

  m_presetSynchronizer->setBuiltinPresetFiles(builtinPresetFiles());
  m_presetSynchronizer->setPresetManager(m_presetManager);
  m_presetSynchronizer->reloadNow();
  m_ui->presetWidget->setPresetManager(m_presetManager);
  m_ui->presetCarousel->setPresetManager(m_presetManager);

  connect(m_presetManager, &PresetManager::presetGroupAboutToBeRemoved, this, [this](PresetGroup *group) {
    if (m_latestPersistentPreset && group != nullptr && group->presets().contains(m_latestPersistentPreset))
      setLatestPersistentPreset({});
  });
  connect(m_presetManager, &PresetManager::presetRemoved, this, [this](const QSharedPointer<Preset> &preset) {
    if (m_latestPersistentPreset == preset)
      setLatestPersistentPreset({});
  });
  connect(m_presetManager, &PresetManager::presetGroupsChanged, this,
          &MainWindow::relinkLatestPersistentPreset);
  connect(m_presetSynchronizer, &PresetFileSystemSynchronizer::writeFailed, this,
          &MainWindow::onPresetWriteFailed);
  connect(m_ui->presetWidget, &PresetWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
  connect(m_ui->looksViewWidget, &LooksViewWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
  connect(m_ui->looksWidget, &LooksWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
  connect(m_ui->presetWidget, &PresetWidget::appNumEventGenerated, this, &MainWindow::appNumEventTriggered);
  connect(m_ui->presetWidget, &PresetWidget::appTxtEventGenerated, this, &MainWindow::appTxtEventTriggered);
  connect(m_ui->histogram, &HistogramWidget::changed, this, &MainWindow::on_histogramClippingChanged);

  // The exporter writes into the usage-export folder, so that folder is the one made here.
  QDir().mkpath(Environment::appTrackFolder());
  QDir().mkpath(Environment::appDataLocation());
  QString productName = QCoreApplication::applicationName();
  if (Environment::appIdString() == QLatin1String("Vantelo Tessara v3")) {
    productName = QStringLiteral("Vantelo Tessara");
    if (!m_startupOptions->standaloneUi)
      productName += QStringLiteral(" LR");
  }
  m_usageExporter = new UsageExporter(Environment::appTrackFolder().toStdString(), productName.toStdString(),
                                      QCoreApplication::applicationVersion().toStdString(), "v3");
  m_usageStore = new MVApp((Environment::appDataLocation() + QStringLiteral("/metrics.db")).toStdString());
  m_usageStore->Start();

  chooseStartPreset();
  if (m_canStart)
    openStartupFiles();
  if (m_canStart && m_startupOptions->jobSession && m_startupOptions->files.isEmpty() &&
      !m_startupOptions->job.presetName.isEmpty())
    startJob(m_startupOptions->job);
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

  auto *spaceBarFilter = new SpaceBarFilter(this);
  qApp->installEventFilter(spaceBarFilter);
  connect(spaceBarFilter, &SpaceBarFilter::spacePressed, this, [this] {
    if (ImageArea *current = currentArea())
      current->setDisplayMode(AbstractImageArea::DisplayMode(0));
  });
  connect(spaceBarFilter, &SpaceBarFilter::spaceReleased, this, [this] {
    if (ImageArea *current = currentArea())
      current->setDisplayMode(AbstractImageArea::DisplayMode(2));
  });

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
  m_ui->presetWidget->saveFavorites();
  m_ui->looksViewWidget->saveFavorites();
  // The geometry and state are taken before the form goes, and stored after the usage export.
  const QByteArray geometry = saveGeometry();
  const QByteArray state = saveState(0);
  delete m_ui;
  m_ui = nullptr;
  delete m_copiedParams;
  // The home screen's scene deletes the drop picture only while it shows it.
  if (m_dropImageItem != nullptr && m_dropImageItem->scene() == nullptr)
    delete m_dropImageItem;
  m_globalOperations->removeHandler(m_operationsHandler);
  delete m_operationsHandler;
  m_globalOperations->deleteLater();
  m_usageStore->Stop();
  m_usageExporter->exportToFile(m_usageStore, true);
  QSettings settings;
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

void MainWindow::hideQuickCorrectWorkflowControls() {
  for (int column = 0; column < 4; ++column) {
    QLayoutItem *cell = m_ui->actionButtonsGridLayout->itemAtPosition(1, column);
    if (cell == nullptr || cell->widget() == nullptr)
      continue;
    for (QAction *action : cell->widget()->actions())
      action->setEnabled(false);
    cell->widget()->hide();
  }
  m_ui->menuView->removeAction(m_ui->actionSixUpView);
  m_ui->menuFile->removeAction(m_ui->actionSaveAndClose);
  m_ui->quickCorrectWidget->setEnabled(false);
  m_ui->quickCorrectWidget->hide();
}

void MainWindow::updateQuickCorrectButtons() {
  m_ui->pageGridView->setQuickCorrectButtonsVisible(false, false);
}

void MainWindow::setupHomeScreen() {
  QString language = QStringLiteral("en");
  switch (QLocale::system().country()) {
  case QLocale::France:
    language = QStringLiteral("fr");
    break;
  case QLocale::Germany:
    language = QStringLiteral("de");
    break;
  case QLocale::Spain:
    language = QStringLiteral("es");
    break;
  default:
    break;
  }
  QPixmap picture(QStringLiteral(":/images/drop-image_%1.png").arg(language));
  picture.setDevicePixelRatio(m_devicePixelRatio);
  picture = picture.scaled(int(picture.width() * m_devicePixelRatio * 0.5),
                           int(picture.height() * m_devicePixelRatio * 0.5), Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
  m_dropImageItem = new QGraphicsPixmapItem(picture);

  m_homeSpinner = new WaitingSpinnerWidget(m_ui->homeScreen, true, true);
  m_homeSpinner->setColor(QColor(70, 210, 242, 255));
  m_homeSpinner->setRevolutionsPerSecond(0.75);
  m_homeSpinner->setInnerRadius(20);
  m_homeSpinner->setLineLength(20);
  m_homeSpinner->setLineWidth(4);
  m_homeSpinner->hide();

  auto *scene = new QGraphicsScene(m_ui->homeScreen);
  scene->addItem(m_dropImageItem);
  m_ui->homeScreen->setScene(scene);
  m_ui->homeScreen->setAcceptDrops(false);
}

void MainWindow::setHomeScreenVisible(bool visible, bool showDropImage, bool showSpinner) {
  QGraphicsScene *scene = m_ui->homeScreen->scene();
  if (scene != nullptr && m_dropImageItem != nullptr) {
    if (m_dropImageItem->scene() == scene)
      scene->removeItem(m_dropImageItem);
    if (showDropImage)
      scene->addItem(m_dropImageItem);
  }
  if (showSpinner)
    m_homeSpinner->start();
  else
    m_homeSpinner->stop();
  const bool wasVisible = !m_ui->homeScreen->isHidden();
  m_ui->homeScreen->setVisible(visible);
  m_ui->pageGridView->setVisible(!visible);
  if (wasVisible != visible) {
    if (visible)
      m_ui->homeScreen->setFocus();
    else
      m_ui->pageGridView->setFocus();
  }
}

void MainWindow::enableImageControls(bool enabled) {
  QAction *actions[] = {m_ui->actionSave,         m_ui->actionSaveAs,       m_ui->actionSaveAll,
                        m_ui->actionClose,        m_ui->actionCloseAll,     m_ui->actionPrint,
                        m_ui->actionCopySettings, m_ui->actionSingleView,   m_ui->actionDualView,
                        m_ui->actionFirstImage,   m_ui->actionPreviousPage, m_ui->actionNextPage,
                        m_ui->actionLastImage};
  for (QAction *action : actions)
    action->setEnabled(enabled);
  m_ui->saveAllButton->setEnabled(enabled);
  m_ui->applyButton->setEnabled(enabled);
}

void MainWindow::restoreToolBars() {
  const QSettings settings;
  const bool left = settings.value(QStringLiteral("leftToolBar"), true).toBool();
  const bool right = settings.value(QStringLiteral("rightToolBar"), true).toBool();
  m_ui->left_toolbar->setVisible(left);
  m_ui->leftToolBarToggle->setChecked(left);
  m_ui->right_toolbar->setVisible(right);
  m_ui->rightToolBarToggle->setChecked(right);
  m_floatingWidget->setVisible(!right);
  m_floatingWidget->raise();
}

void MainWindow::restoreSettings() {
  restoreToolBars();
  const QSettings settings;
  const bool blacks = settings.value(QStringLiteral("ShowBlacksClipping"), false).toBool();
  const bool whites = settings.value(QStringLiteral("ShowWhitesClipping"), false).toBool();
  m_ui->histogram->setClipping(whites, blacks);
  on_histogramClippingChanged(whites, blacks);
  m_ui->showButton->setChecked(settings.value(QStringLiteral("ShowNavigator"), true).toBool());
  const QByteArray geometry = settings.value(QStringLiteral("WindowGemetry")).toByteArray();
  const QByteArray state = settings.value(QStringLiteral("WindowState")).toByteArray();
  if (!geometry.isEmpty() && !state.isEmpty()) {
    restoreGeometry(geometry);
    restoreState(state, 0);
  } else {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void MainWindow::scanLookFolders() {
  const QString looks = Environment::looksFolder();
  const QString plugins = Environment::pluginFolder();
  LookCatalogueInstaller::install(LookCatalogueInstaller::shippedCatalogueFolder(),
                                  LookCatalogueInstaller::installedCatalogueFolder());
  const QList<LookGroup *> input = scanLooks(looks + QStringLiteral("/Input"), QString(), this);
  const QList<LookGroup *> output = scanLooks(looks + QStringLiteral("/Output"), QString(), this);
  const QList<LookGroup *> sky = scanLooks(plugins + QStringLiteral("/lut/sky"), QString(), this);
  const QList<LookGroup *> green =
      scanLooks(plugins + QStringLiteral("/lut/foliage/green"), QStringLiteral("foliage/"), this);
  const QList<LookGroup *> brown =
      scanLooks(plugins + QStringLiteral("/lut/foliage/brown"), QStringLiteral("foliage/"), this);
  m_ui->preprocessWidget->setLutGroups(input);
  m_ui->looksViewWidget->setLookGroups(output);
  m_ui->looksWidget->setLooksModel(m_ui->looksViewWidget->looksModel());
  m_ui->colorWidget->setSkyLookGroups(sky);
  m_ui->colorWidget->setFoliageLookGroups(green, brown);
  m_ui->graduatedFilterWidget->setSkyLookGroups(sky);
  m_ui->graduatedFilterWidget->setFoliageLookGroups(green, brown);
}

void MainWindow::chooseStartPreset() {
  if (!m_startupOptions->presetFromOptions)
    return;
  QSharedPointer<Preset> preset;
  if (!m_startupOptions->startPresetName.isEmpty()) {
    preset = m_presetManager->findPreset(m_startupOptions->startPresetName);
    if (!preset) {
      qDebug() << "Chosen preset not found:" << m_startupOptions->startPresetName;
      preset = m_presetManager->firstPreset();
    }
  } else {
    QFile file(Environment::lastUsedPresetPath());
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QXmlStreamReader reader(&file);
      if (reader.readNextStartElement() && reader.name() == QLatin1String("profile")) {
        QSharedPointer<Preset> read = Preset::fromXml(reader, false, true);
        if (!reader.hasError() && read) {
          const QSharedPointer<Preset> known = m_presetManager->findPresetByParams(*read->params());
          preset = known ? known : read;
        }
      }
    }
    if (!preset)
      preset = m_presetManager->firstPreset();
  }
  // Every photo takes this preset: without one the window has nothing to correct with.
  if (!preset) {
    qDebug() << "No preset could be loaded; the window does not start";
    m_canStart = false;
    QMessageBox box;
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setText(tr("No preset could be loaded, the application will close"));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
  }
  m_openFileManager->setCurrentPreset(preset);
}

void MainWindow::openStartupFiles() {
  const QStringList &files = m_startupOptions->files;
  if (files.isEmpty())
    return;
  const QStringList openable = OpenFileManager::openableFiles(files);
  if (openable.size() < files.size()) {
    if (openable.isEmpty()) {
      showUnsupportedFormatMessage(tr("Files are in unsupported format, the application will close"));
      qDebug() << "The file format is not supported; the window does not start";
      m_canStart = false;
    } else {
      showUnsupportedFormatMessage(tr("One or more files are in unsupported format"));
    }
  }
  if (openable.isEmpty())
    return;
  m_usageStore->EventTrack("import", "image_opened", double(openable.size()));
  m_openFileManager->setOpenFiles(openable);
}

void MainWindow::updateControlStates() {
  const int current = m_openFileManager->currentFileIndex();
  const int count = m_openFileManager->openImages().size();
  const bool follows = current >= 0 && current < count - 1;
  m_ui->actionSync->setEnabled(follows);
  m_ui->syncButton->setEnabled(follows);
  enableImageControls(current >= 0);
  m_ui->actionExport_To_API->setEnabled(current >= 0);
  if (current < 0)
    clearThumbnailPhotos();
  else
    updateThumbnailPhotos();
}

void MainWindow::clearThumbnailPhotos() {
  m_ui->looksViewWidget->setThumbnailImage(QString(), nullptr);
  m_ui->presetWidget->setThumbnailPhoto(QString(), nullptr);
}

void MainWindow::updateThumbnailPhotos() {
  const SharedVtlImage image = m_openFileManager->currentImage();
  if (!image)
    return;
  const QString path = image->filePath();
  QVTLPlatform *platform = path.isEmpty() ? image->platform() : nullptr;
  m_ui->looksViewWidget->setThumbnailImage(path, platform);
  m_ui->presetWidget->setThumbnailPhoto(path, platform);
}

void MainWindow::openFiles(QStringList files, bool select) {
  if (files.size() == 1 && QFileInfo(files.first()).isDir())
    files = OpenFileManager::listDirFiles(files.first());
  const QStringList openable = OpenFileManager::openableFiles(files);
  if (openable.size() < files.size())
    showUnsupportedFormatMessage(QString());
  if (openable.isEmpty())
    return;
  m_usageStore->EventTrack("import", "image_opened", double(openable.size()));
  m_openFileManager->openFiles(openable, select, 0);
  routeRawFiles(files);
}

void MainWindow::unloadAllImages() {
  for (const SharedVtlImage &image : m_openFileManager->openImages())
    m_imageLoader->unload(image);
}

QFuture<void> MainWindow::unloadImage(const SharedVtlImage &image) {
  return m_imageLoader->unload(image);
}

void MainWindow::showUnsupportedFormatMessage(const QString &text) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setText(text.isEmpty() ? tr("One or more files are in unsupported format") : text);
  box.setInformativeText(tr("Supported files formats are: ") +
                         Environment::supportedFormats().join(QLatin1Char(' ')));
  box.setStandardButtons(QMessageBox::Ok);
  setMessageButtonType(box.button(QMessageBox::Ok), QStringLiteral("messageAccent"));
  box.exec();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_ui->homeScreen && event->type() == QEvent::MouseButtonPress) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (m_ui->homeScreen->rect().contains(mouse->pos()) && !m_homeSpinner->isSpinning()) {
      on_actionOpen_triggered();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

ImageArea *MainWindow::currentArea() const {
  if (m_ui == nullptr)
    return nullptr;
  PageItemWidget *cell = m_ui->pageGridView->currentCell();
  return cell != nullptr ? cell->imageArea() : nullptr;
}

void MainWindow::appEventTriggered(std::string category, std::string name) {
  m_usageStore->EventTrack(category, name);
}

void MainWindow::appNumEventTriggered(std::string category, std::string name, double value) {
  m_usageStore->EventTrack(category, name, value);
}

void MainWindow::appTxtEventTriggered(std::string category, std::string name, std::string text) {
  m_usageStore->EventTrack(category, name, text);
}

void MainWindow::appTxtEventTriggeredImageSaved(QSharedPointer<Preset> preset, bool cropOn) {
  if (preset)
    m_usageStore->EventTrack("export", "image_saved", presetUsageSummary(preset, cropOn));
}

void MainWindow::activeImageAreaChanged(int, ImageArea *newArea, ImageArea *oldArea) {
  if (oldArea != nullptr)
    disconnect(oldArea, &ImageArea::zoomChanged, this, &MainWindow::on_activeImageArea_zoomChanged);
  if (newArea != nullptr) {
    connect(newArea, &ImageArea::zoomChanged, this, &MainWindow::on_activeImageArea_zoomChanged);
    on_activeImageArea_zoomChanged(newArea->zoom());
  }
  m_ui->cropWidget->setImageArea(newArea);
  m_ui->navigator->activeImageAreaChanged(newArea, oldArea);
  m_ui->pageGridView->setQuickCorrectButtonsVisible(false, false);
}

void MainWindow::on_applyProgress(int current, int total) {
  updateProgressIndicator(current, total);
}

void MainWindow::updateProgressIndicator(int iCur, int iTotal) {
  if (iCur >= iTotal)
    updateSaveStatus();
  else
    m_ui->progressLabel->setText(tr("loading..."));
}

void MainWindow::on_leftToolBarToggled(bool shown) {
  qDebug() << Q_FUNC_INFO << shown;
  m_ui->left_toolbar->setVisible(shown);
  m_ui->leftToolBarToggle->setArrowType(shown ? Qt::LeftArrow : Qt::RightArrow);
  QSettings().setValue(QStringLiteral("leftToolBar"), shown);
}

void MainWindow::on_rightToolBarToggled(bool shown) {
  qDebug() << Q_FUNC_INFO << shown;
  placeFloatingWidget();
  if (!shown)
    m_floatingWidget->raise();
  m_floatingWidget->setVisible(!shown);
  m_ui->right_toolbar->setVisible(shown);
  m_ui->rightToolBarToggle->setArrowType(shown ? Qt::RightArrow : Qt::LeftArrow);
  QSettings().setValue(QStringLiteral("rightToolBar"), shown);
}

void MainWindow::on_histogramClippingChanged(bool bShowWhitesClipping, bool bShowBlacksClipping) {
  for (ImageArea *area : m_ui->pageGridView->imageAreas())
    area->setWhitesBlacksClipping(bShowWhitesClipping, bShowBlacksClipping);
  QSettings settings;
  settings.setValue(QStringLiteral("ShowBlacksClipping"), bShowBlacksClipping);
  settings.setValue(QStringLiteral("ShowWhitesClipping"), bShowWhitesClipping);
}

void MainWindow::on_activeImageArea_zoomChanged(float zoom) {
  const int percent = int(zoom * m_devicePixelRatio * 100);
  const QString text = QStringLiteral("%1%").arg(percent);
  m_ui->zoomLabel->setText(text);
  m_ui->zoomIcon->setText(text);
  const QSignalBlocker blocker(m_ui->zoomSlider);
  m_ui->zoomSlider->setValue(percent);
}

void MainWindow::mainCancelClicked() {
  emit cancelActivated();
}

void MainWindow::mainApplyClicked() {
  emit applyActivated();
}

void MainWindow::on_learnButton_clicked() {
  QDesktopServices::openUrl(QUrl(Environment::learnMoreUrl()));
}

void MainWindow::on_aboutButton_clicked() {
  qDebug() << "clicking about";
  auto *dialog = new AboutDialog(QCoreApplication::applicationName(), versionText(), this);
  dialog->setModal(true);
  dialog->exec();
  delete dialog;
}

void MainWindow::on_actionAbout_triggered() {
  on_aboutButton_clicked();
}

void MainWindow::on_actionUserManual_triggered() {
  QDesktopServices::openUrl(QUrl(Environment::userManualUrl()));
}

void MainWindow::on_actionGetSupport_triggered() {
  QDesktopServices::openUrl(QUrl(Environment::supportUrl()));
}

bool MainWindow::launcherAvailable() {
  const QFileInfo launcher(Environment::launcherExePath());
  return launcher.isAbsolute() && launcher.isFile() && launcher.isExecutable();
}

void MainWindow::on_plxButtonMainwindow_clicked() {
  if (!launcherAvailable())
    return;
  const QString launcher = Environment::launcherExePath();
  const QStringList arguments = {QStringLiteral("-c"), QStringLiteral("show"), QStringLiteral("-p"),
                                 Environment::appIdString()};
  // Detached: the launcher outlives the window and is never ended by it.
  QProcess::startDetached(launcher, arguments);
  qDebug() << "PLX" << launcher << arguments;
}

void MainWindow::on_actionOpen_triggered() {
  if (m_startupOptions->jobSession) {
    const QString start = QSettings().value(QStringLiteral("LastOpenPath")).toString();
    const QString folder = dialogs().existingFolder(this, tr("Select Source folder"), start);
    if (!folder.isEmpty())
      openJobSession(folder, true);
    return;
  }
  showOpenDialog();
}

void MainWindow::showOpenDialog() {
  QStringList patterns;
  for (const QString &format : Environment::openableFormats())
    patterns.append(QStringLiteral("*.") + format);
  const QString filter = QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
  QSettings settings;
  const QString start = settings
                            .value(QStringLiteral("LastOpenPath"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                            .toString();
  const QStringList chosen =
      dialogs().openFileNames(this, tr("Select one or more files to open"), start, filter);
  if (!chosen.isEmpty())
    settings.setValue(QStringLiteral("LastOpenPath"), QDir(chosen.first()).path());
  openFiles(chosen, true);
}

void MainWindow::on_actionClose_triggered() {
  m_openFileManager->closeCurrent();
}

void MainWindow::on_actionCloseAll_triggered() {
  const QList<SharedVtlImage> keep = m_openFileManager->openImages();
  m_openFileManager->closeAll();
  for (const SharedVtlImage &image : m_imageLoader->loadedOrLoading())
    m_imageLoader->unload(image);
}

void MainWindow::on_actionSave_triggered() {
  if (const SharedVtlImage image = m_openFileManager->currentImage())
    emit requestSaveFiles({image}, false);
}

void MainWindow::on_actionSaveAs_triggered() {
  if (const SharedVtlImage image = m_openFileManager->currentImage())
    emit requestSaveFiles({image}, true);
}

void MainWindow::on_actionSaveAll_triggered() {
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
    if (userTriggered)
      settings.setValue(QStringLiteral("LastViewModeBeforeCropping"),
                        settings.value(QStringLiteral("ViewMode"), 0).toInt());
    if (area != nullptr)
      area->setZoomMode(AbstractImageArea::ZOOM_FIT);
    m_ui->singleViewButton->click();
    area = currentArea();
  }
  if (area != nullptr)
    area->setDisplayMode(enabled ? AbstractImageArea::DISPLAY_CORRECTED : AbstractImageArea::DISPLAY_SPLIT);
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

void MainWindow::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  placeFloatingWidget();
}

void MainWindow::placeFloatingWidget() {
  if (m_ui == nullptr)
    return;
  const int menuHeight = m_ui->menubar->isVisible() ? m_ui->menubar->height() : 0;
  m_floatingWidget->move(width() - m_floatingWidget->width() - 2, menuHeight + m_ui->top_toolbar->height());
}

void MainWindow::toggleAllPanels() {
  const bool anyShown = m_ui->left_toolbar->isVisible() || m_ui->right_toolbar->isVisible() ||
                        m_ui->filmStripWidget->isStripVisible();
  on_leftToolBarToggled(!anyShown);
  on_rightToolBarToggled(!anyShown);
  m_ui->filmStripWidget->setStripVisible(!anyShown);
}

void MainWindow::cycleToolBars() {
  const bool left = m_ui->left_toolbar->isVisible();
  const bool right = m_ui->right_toolbar->isVisible();
  if (left && right) {
    on_leftToolBarToggled(false);
  } else if (right) {
    on_rightToolBarToggled(false);
    on_leftToolBarToggled(true);
  } else {
    on_leftToolBarToggled(true);
    on_rightToolBarToggled(true);
  }
}

void MainWindow::toggleFullScreen() {
  if (windowState() & Qt::WindowFullScreen) {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    on_leftToolBarToggled(true);
    on_rightToolBarToggled(true);
  } else {
    setWindowState(windowState() | Qt::WindowFullScreen);
    on_leftToolBarToggled(false);
    on_rightToolBarToggled(false);
  }
  activateWindow();
  setFocus(Qt::OtherFocusReason);
}
