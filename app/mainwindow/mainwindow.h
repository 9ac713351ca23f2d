#pragma once

#include <functional>
#include <string>

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

#include "document/photofileprobe.h"
#include "document/vtlimage.h"
#include "panels/base/globaloperationsmanager.h"
#include "panels/finishing/jobpostprocessingwidget.h"
#include "panels/raw/rawadjustmentswidget.h"
#include "save/jobconfiguration.h"

class FloatingWidget;
class QAbstractButton;
class ImageArea;
class ImageModel;
class QMessageBox;
class QPainter;
class QPrinter;
class ImageLoader;
class JobSaveFilesTask;
class QProgressDialog;
class MVApp;
class OpenFileManager;
class Preset;
class PresetFileSystemSynchronizer;
class PresetGroup;
class PresetManager;
class QAction;
class QDialog;
class QGraphicsPixmapItem;
class QUndoGroup;
class QVTLParams;
class VTLParamsFill;
class UsageExporter;
class WaitingSpinnerWidget;
class Ui_MainWindow;
struct StartupOptions;

// The hub of the application: owns the open photos, the loader, the presets, the usage store and, through
// its form, every panel, view and browser.
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  // Every modal dialog of the window goes through these, so that they can be replaced where nobody answers.
  struct DialogFunctions {
    std::function<QStringList(QWidget *, const QString &, const QString &, const QString &)> openFileNames;
    std::function<QString(QWidget *, const QString &, const QString &, const QString &)> exportFileName;
    std::function<bool(QPrinter *, QWidget *)> printDialog;
    std::function<int(QMessageBox *)> messageBox;
    std::function<int(QDialog *)> dialog;
    std::function<QString(QWidget *, const QString &, const QString &)> existingFolder;
    std::function<QColor(QWidget *, const QColor &)> colour;
  };
  static DialogFunctions &dialogs();

  // Takes ownership of the options, which must not be null.
  MainWindow(StartupOptions *startupOptions, QWidget *parent = nullptr);
  ~MainWindow() override;

  // The start verdict: false when the window must not be shown.
  bool canStart() const { return m_canStart; }
  // The photo on the page, or null.
  const SharedVtlImage &currentImage() const { return m_currentImage; }
  void openFiles(QStringList files, bool select);
  void unloadAllImages();
  // Cancels the photo's pending loads; the future ends once nothing of the loader reads its file.
  QFuture<void> unloadImage(const SharedVtlImage &image);
  void showUnsupportedFormatMessage(const QString &text);
  // One box naming every file of `files` that is not opened and why: those outside `openable` have an
  // unsupported format, `refused` could not be read. `closing` says that the window will not start.
  void showRefusedFilesMessage(const QStringList &files, const QStringList &openable,
                               const QList<PhotoFileProbe::Refused> &refused, bool closing);
  // The RAW photos just opened among `files` that the RAW library identifies go through the RAW rule.
  void routeRawFiles(const QStringList &files);
  void askOpenRawInEditor(const QList<SharedVtlImage> &images);
  void openRawEditor(const QList<SharedVtlImage> &images);
  void openRawEditor(const QList<SharedVtlImage> &images, const SharedVtlImage &start);
  // The photos to preload after a page: the next preloadSizeRatio open photos, wrapping round, never the
  // page's last photo and never one twice.
  QList<SharedVtlImage> imagesToPreload(const QList<SharedVtlImage> &pageImages) const;
  // The launcher button shows only for an absolute path of an executable file.
  static bool launcherAvailable();
  // Prints the photo's corrected full size on the printer; false, with nothing drawn, when that fails.
  bool printImageTo(QPrinter *printer, const SharedVtlImage &image);
  // The photo turned as on screen, cut to its crop, as large as fits and centred on the page.
  static void paintPrintImage(QPainter *painter, const QImage &image, const ImageModel *model);

  bool eventFilter(QObject *watched, QEvent *event) override;

  // Batch job sessions, used only while the start-up options switch them on. `droppedFiles` are the
  // photos of a drop that named no single folder.
  void openJobSession(const QString &folder, bool sourceEditable, const QStringList &droppedFiles = {});
  void saveJobFiles(const QList<SharedVtlImage> &images, bool closeSaved);
  // Opens a job handed over from outside after checking its preset and folders; false, with one box
  // that lists every reason, when it cannot run, and false when the user keeps the open photos.
  bool startJob(const JobConfiguration &job);
  // The folder a drop opens as a job: a single dropped folder, else the dropped items' common folder.
  static QString jobFolderOfDrop(const QStringList &paths, bool *singleFolder);
  // The job post-processing panel's background synchronisation of the open photos.
  void onJobPostprocessingAction(JobPostrpocessAction action);

signals:
  void applyActivated();
  void cancelActivated();
  void requestSaveFiles(QList<SharedVtlImage> images, bool forceDialog = false);
  void pageSizeChanged(int newPageSize);
  void pageLoaded(QList<SharedVtlImage> imagesOnPage);
  // After a job's save, for an upload this program does not perform; the password stays in the
  // credential store and is not part of the configuration sent.
  void requestUpload36Pix(QStringList savedPaths, JobConfigurationUpload36pix configuration,
                          bool showProgress);

public slots:
  void appEventTriggered(std::string category, std::string name);
  void appNumEventTriggered(std::string category, std::string name, double value);
  void appTxtEventTriggered(std::string category, std::string name, std::string text);
  void appTxtEventTriggeredImageSaved(QSharedPointer<Preset> preset, bool cropOn);
  void onExportToAPI(QWidget *parent);
  void showPage(QList<SharedVtlImage> images);
  void activeImageAreaChanged(int idxOnPage, ImageArea *newArea, ImageArea *oldArea);
  void updatePreloadCache(QList<SharedVtlImage> images, bool preloadOnlyPassedImages);

private slots:
  void createPreset(PresetGroup *group = nullptr, QString defaultName = QString());
  void deletePreset(QSharedPointer<Preset> preset);
  void deleteGroup(PresetGroup *group);
  void panelSettingsChanged(bool moving = false);
  void rawSettingsChanged();
  void onRawEditorRequested(EditorMode mode);
  void on_uberChanged(int value, bool moving);
  void on_applyProgress(int current, int total);
  void updateProgressIndicator(int iCur, int iTotal);
  void on_leftToolBarToggled(bool shown);
  void on_rightToolBarToggled(bool shown);
  void on_histogramClippingChanged(bool bShowWhitesClipping, bool bShowBlacksClipping);
  void activeImageAreaZoomChanged(float zoom);
  void mainCancelClicked();
  void mainApplyClicked();
  void doLowResPostApply(SharedVtlImage image);
  void on_learnButton_clicked();
  void on_aboutButton_clicked();
  void on_actionAbout_triggered();
  void on_actionUserManual_triggered();
  void on_actionGetSupport_triggered();
  void on_plxButtonMainwindow_clicked();
  void on_actionOpen_triggered();
  void on_actionClose_triggered();
  void on_actionCloseAll_triggered();
  void on_actionCopySettings_triggered();
  void on_actionPasteSettings_triggered();
  void on_actionPrint_triggered();
  void on_actionSave_triggered();
  void on_actionSaveAs_triggered();
  void on_actionSaveAll_triggered();

protected:
  void resizeEvent(QResizeEvent *event) override;
  Ui_MainWindow *ui() const { return m_ui; }
  OpenFileManager *openFileManager() const { return m_openFileManager; }
  StartupOptions *startupOptions() const { return m_startupOptions; }
  PresetManager *presetManager() const { return m_presetManager; }
  // Closes these photos; the current photo, when it stays open, stays the one the panels edit.
  void closeImages(const QList<SharedVtlImage> &images);
  // The open photos with edits that are not saved.
  QList<SharedVtlImage> unsavedImages() const;
  enum class CloseAnswer { Save, DontSave, Cancel };
  // Asks whether the unsaved photos are saved before the window closes.
  CloseAnswer askToSaveBeforeClosing(int unsavedCount);

private:
  void hideQuickCorrectWorkflowControls();
  void updateQuickCorrectButtons();
  void setupHomeScreen();
  void setHomeScreenVisible(bool visible, bool showDropImage, bool showSpinner);
  void enableImageControls(bool enabled);
  void setStrengthControls(int value);
  void restoreToolBars();
  void restoreSettings();
  // A restored window stays inside the available room of its screen.
  void keepInsideScreen();
  void createShortcutActions();
  // The jobs of the constructor, in its order.
  void setupUndoActions();
  // The user's words for an undo step's name; empty for a step that has none.
  static QString undoStepName(const QString &step);
  void connectStrengthControls();
  void connectViews();
  void keepFocusOffButtons();
  void connectPanels();
  void connectViewButtons();
  void connectPresets();
  void startUsage();
  static QString versionText();
  void scanLookFolders();
  void chooseStartPreset();
  void openStartupFiles();
  void updateControlStates();
  void updateThumbnailPhotos();
  // The browsers' thumbnail photo when no photo is current.
  void clearThumbnailPhotos();
  void showOpenDialog();
  void nudgeStrength(int step);
  void setZoomActionsEnabled(bool enabled);
  void placeFloatingWidget();
  void onCropModeChange(bool enabled, bool userTriggered);
  void toggleAllPanels();
  void cycleToolBars();
  void toggleFullScreen();
  ImageArea *currentArea() const;
  void onPageLoaded(const QList<SharedVtlImage> &images);
  // Photos off the page let go of their full size, and of their preview, while the full sizes or the
  // previews held exceed their budgets.
  void releaseLeftFullSizes(const QList<SharedVtlImage> &images);
  void preload(const QList<SharedVtlImage> &images, const QList<SharedVtlImage> &toPreload);
  void afterPreloading(const QList<SharedVtlImage> &images);
  void updateCurrentImage();
  void releaseCurrentImage();
  void connectCurrentImage();
  void disconnectCurrentImage();
  void loadPanels();
  void refreshHistogram();
  void updateRawImageInfo();
  void setCurrentParams(const QVTLParams *params);
  void updateSaveStatus();
  void printImage(const SharedVtlImage &image);
  // The photo corrected at full size; a null image when the correction or the fetch fails.
  static QImage correctedForPrint(const SharedVtlImage &image);
  static bool paintOnPrinter(QPrinter *printer, const QImage &picture, const ImageModel *model);
  static void showLargeMessage(QWidget *parent, const QString &text);
  // A Yes/No question with the accent on No; returns the button pressed.
  static int askYesNo(const QString &text, const QString &informative);
  // Gives a message box button the look the style sheet keeps for the buttonType; the box polishes its
  // buttons as it makes them, so the button's style reads the property again.
  static void setMessageButtonType(QAbstractButton *button, const QString &type);
  void setLatestPersistentPreset(const QSharedPointer<Preset> &preset);
  void relinkLatestPersistentPreset();
  void onPresetWriteFailed(const QString &filePath);
  QAction *addShortcutAction(const QList<QKeySequence> &keys, QWidget *attachTo,
                             Qt::ShortcutContext context = Qt::WindowShortcut);

  OpenFileManager *m_openFileManager = nullptr;
  StartupOptions *m_startupOptions = nullptr;
  Ui_MainWindow *m_ui = nullptr;
  UsageExporter *m_usageExporter = nullptr;
  MVApp *m_usageStore = nullptr;
  PresetManager *m_presetManager = nullptr;
  double m_devicePixelRatio = 1.0;
  bool m_canStart = true;
  QSharedPointer<Preset> m_latestPersistentPreset;
  // Where the latest preset stood, to find it again after the presets folder is read anew.
  QString m_latestPresetGroupName;
  QString m_latestPresetName;
  bool m_writeFailureShown = false;
  QVTLParams *m_copiedParams = nullptr;
  FloatingWidget *m_floatingWidget = nullptr;
  QUndoGroup *m_undoGroup = nullptr;
  QList<QAction *> m_zoomActions;
  GlobalOperationsManager *m_globalOperations = nullptr;
  GlobalOperationsManager::Handler *m_operationsHandler = nullptr;
  SharedVtlImage m_currentImage;
  QList<QMetaObject::Connection> m_currentImageConnections;
  QSet<SharedVtlImage> m_shownPageImages;
  bool m_pageLoading = false;
  ImageLoader *m_imageLoader = nullptr;
  PresetFileSystemSynchronizer *m_presetSynchronizer = nullptr;
  WaitingSpinnerWidget *m_homeSpinner = nullptr;
  QGraphicsPixmapItem *m_dropImageItem = nullptr;
  JobConfiguration m_job;
  QSharedPointer<JobSaveFilesTask> m_jobSaveTask;
  QProgressDialog *m_jobProgress = nullptr;
  // What the panels, the page grid and the looks browser fill and show, found in the form.
  QList<VTLParamsFill *> m_paramsPanels;
};
