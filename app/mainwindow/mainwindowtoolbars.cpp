/*
 * Builds the undo actions, connects the view buttons, and shows, hides and restores the bars
 * around the image. Changes to the bars, clipping and navigator go to QSettings as they happen,
 * and restoreSettings reads the same keys back at start. Switching all panels, cycling the bars
 * and full screen go through the two toggled handlers, so a bar's visibility, its arrow and its
 * stored value change together. The floating widget stands in for the right bar and is visible
 * when that bar is hidden.
 */
#include "app/mainwindow/mainwindow.h"

#include <QAction>
#include <QDebug>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QUndoGroup>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "app/mainwindow/windowplacement.h"
#include "document/openfilemanager.h"
#include "model/appstatemanager.h"
#include "panels/strength/floatingwidget.h"
#include "views/imagearea.h"

void MainWindow::setupUndoActions() {
  QAction *undoAction = m_undoGroup->createUndoAction(this, QString());
  QAction *redoAction = m_undoGroup->createRedoAction(this, QString());
  undoAction->setShortcut(QKeySequence::Undo);
  // The icon goes from the button to the action first, because setDefaultAction below makes the
  // button take the action's icon.
  undoAction->setIcon(m_ui->undoButton->icon());
  redoAction->setShortcut(QKeySequence::Redo);
  redoAction->setIcon(m_ui->redoButton->icon());
  if (m_ui->menuEdit->actions().isEmpty()) {
    m_ui->menuEdit->addAction(undoAction);
    m_ui->menuEdit->addAction(redoAction);
    m_ui->menuEdit->addSeparator();
  } else {
    // The two actions and the separator go above the entries the menu already has. An empty menu
    // has no first action to insert before, hence the separate branch.
    QAction *first = m_ui->menuEdit->actions().first();
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_ui->menuEdit->insertActions(first, {undoAction, redoAction, separator});
  }
  // The steps carry the names the code gives them; the menu and the buttons show the user's words.
  connect(m_undoGroup, &QUndoGroup::undoTextChanged, undoAction, [undoAction](const QString &step) {
    // createUndoAction has already connected a slot of its own that sets the text. This one was
    // connected later and so runs after it, which makes its wording the one that stays.
    const QString name = undoStepName(step);
    undoAction->setText(name.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name));
  });
  connect(m_undoGroup, &QUndoGroup::redoTextChanged, redoAction, [redoAction](const QString &step) {
    const QString name = undoStepName(step);
    redoAction->setText(name.isEmpty() ? tr("Redo") : tr("Redo %1").arg(name));
  });
  // The group signals a text only when it changes, so the starting texts are set by hand.
  undoAction->setText(tr("Undo"));
  redoAction->setText(tr("Redo"));
  m_ui->undoButton->setDefaultAction(undoAction);
  m_ui->redoButton->setDefaultAction(redoAction);
  m_ui->undoButton->setEnabled(undoAction->isEnabled());
  m_ui->redoButton->setEnabled(redoAction->isEnabled());
}

// Finds the step by exact comparison and translates its name at the time of the call; QT_TR_NOOP
// merely marks the strings for the translators. The step "crop" gives "Crop" and the menu reads
// "Undo Crop", while an unlisted step gives an empty string and the plain "Undo".
QString MainWindow::undoStepName(const QString &step) {
  static const struct {
    const char *step;
    const char *name;
  } names[] = {
      {"uber", QT_TR_NOOP("Strength")},
      {"settings", QT_TR_NOOP("Adjustment")},
      {"carousel", QT_TR_NOOP("Preset")},
      {"presetWidget", QT_TR_NOOP("Preset")},
      {"createPreset", QT_TR_NOOP("New Preset")},
      {"setCurrentParams", QT_TR_NOOP("Paste Settings")},
      {"sync", QT_TR_NOOP("Sync Settings")},
      {"crop", QT_TR_NOOP("Crop")},
      {"RAWParams", QT_TR_NOOP("RAW Settings")},
  };
  for (const auto &entry : names)
    if (step == QLatin1String(entry.step))
      return tr(entry.name);
  // A step without a name of its own is undone as a plain "Undo", never under its code name.
  return QString();
}

void MainWindow::connectViewButtons() {
  connect(m_ui->showButton, &QToolButton::toggled, this, [this](bool shown) {
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QStringLiteral("ShowNavigator"), shown);
  });
  connect(this, &MainWindow::pageSizeChanged, m_openFileManager, &OpenFileManager::setPageSize);
  connect(this, &MainWindow::pageSizeChanged, this, [this](int n) {
    // The number selects the plural form of the translation, so the text follows the page size.
    m_ui->actionNextPage->setText(tr("Next Image(s)", nullptr, n));
    m_ui->actionPreviousPage->setText(tr("Previous Image(s)", nullptr, n));
  });
  // Single view is stored as mode 0 and double view as mode 1. Both set the page size to 1 before
  // the view mode changes.
  connect(m_ui->singleViewButton, &QToolButton::clicked, this, [this] {
    emit pageSizeChanged(1);
    m_ui->pageGridView->setCurrentViewMode(ImageArea::ViewMode(0));
    if (ImageArea *current = currentArea())
      current->centerPreviewSlider();
    // The zoom mode is applied once control is back in the event loop. The current area is looked
    // up again there, since it may have changed or gone by then.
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
    // setChecked does not emit clicked, so the handler of the single view button does not run and
    // its steps are repeated here.
    m_ui->singleViewButton->setChecked(true);
    emit pageSizeChanged(1);
    m_ui->pageGridView->setCurrentViewMode(ImageArea::ViewMode(0));
    // The reset the tool tip promises: single view, fitted zoom and the before/after handle at its start.
    QTimer::singleShot(100, this, [this] {
      if (ImageArea *current = currentArea()) {
        current->setZoomMode(AbstractImageArea::ZOOM_FIT);
        current->resetPreviewSlider();
      }
    });
    QSettings().setValue(QStringLiteral("ViewMode"), 0);
  });
  // The menu actions click the buttons, so both ways run the same handler and the button's checked
  // state follows.
  connect(m_ui->actionSingleView, &QAction::triggered, m_ui->singleViewButton, &QToolButton::click);
  connect(m_ui->actionDualView, &QAction::triggered, m_ui->doubleViewButton, &QToolButton::click);
  connect(m_ui->actionShow_Face_Detection, &QAction::triggered, this,
          [](bool checked) { AppStateManager::instance()->setShowFaceRects(checked); });
  // The state can also change elsewhere, and the menu entry then follows it. setChecked does not
  // emit triggered, so this does not call back into the state manager.
  connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this, [this] {
    m_ui->actionShow_Face_Detection->setChecked(AppStateManager::instance()->showFaceRects());
  });
  connect(m_ui->actionExport_To_API, &QAction::triggered, this, [this] { onExportToAPI(this); });
}

void MainWindow::hideQuickCorrectWorkflowControls() {
  for (int column = 0; column < 4; ++column) {
    // Row 1 may have empty cells, which give null, and cells holding a spacer or a layout, which
    // have no widget.
    QLayoutItem *cell = m_ui->actionButtonsGridLayout->itemAtPosition(1, column);
    if (cell == nullptr || cell->widget() == nullptr)
      continue;
    // Hiding a widget does not disable its actions where they are also used elsewhere, so they are
    // switched off one by one.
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

// A key that was never stored counts as true, so both bars show on a first run.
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
  // The handler is called directly to pass the flags to the image areas. It also stores them
  // again, with the values just read.
  on_histogramClippingChanged(whites, blacks);
  m_ui->showButton->setChecked(settings.value(QStringLiteral("ShowNavigator"), true).toBool());
  const QByteArray geometry = settings.value(QStringLiteral("WindowGemetry")).toByteArray();
  const QByteArray state = settings.value(QStringLiteral("WindowState")).toByteArray();
  // Both values are needed for a restore; if either is missing, the window starts maximised. The 0
  // given to restoreState has to match the version the state was saved with, or Qt refuses it. The
  // screen check comes last because it works on the restored frame.
  if (!geometry.isEmpty() && !state.isEmpty()) {
    restoreGeometry(geometry);
    restoreState(state, 0);
    keepInsideScreen();
  } else {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void MainWindow::keepInsideScreen() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
    return;
  // The screen is the one under the middle of the frame. There is none if the stored position lies
  // on a monitor that is no longer connected, and the primary screen then takes over.
  const QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QRect available = screen->availableGeometry();
  const WindowPlacement placement = WindowPlacement::inside(frameGeometry(), available);
  if (placement.maximize) {
    // resize() takes the size without the frame, so the frame's share is subtracted from the room.
    // A 2000x1100 frame around 1984x1061 has margins of 16x39; in a room of 1920x1040 the inside
    // becomes 1904x1001 and the frame just fits. This is done before maximising, so it is the size
    // the window returns to afterwards.
    const QSize margins = frameGeometry().size() - size();
    resize(size().boundedTo(available.size() - margins));
  }
  if (placement.topLeft != frameGeometry().topLeft())
    move(placement.topLeft);
  if (placement.maximize)
    setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::on_leftToolBarToggled(bool shown) {
  qDebug() << Q_FUNC_INFO << shown;
  m_ui->left_toolbar->setVisible(shown);
  // The arrow points the way the bar will move on the next click: left to hide it, right to bring
  // it back.
  m_ui->leftToolBarToggle->setArrowType(shown ? Qt::LeftArrow : Qt::RightArrow);
  QSettings().setValue(QStringLiteral("leftToolBar"), shown);
}

void MainWindow::on_rightToolBarToggled(bool shown) {
  qDebug() << Q_FUNC_INFO << shown;
  // The floating widget is placed before it is shown, so it does not appear at an old position
  // first.
  placeFloatingWidget();
  if (!shown)
    m_floatingWidget->raise();
  m_floatingWidget->setVisible(!shown);
  m_ui->right_toolbar->setVisible(shown);
  m_ui->rightToolBarToggle->setArrowType(shown ? Qt::RightArrow : Qt::LeftArrow);
  QSettings().setValue(QStringLiteral("rightToolBar"), shown);
}

// Whites come before blacks here and in the calls to the histogram and the areas; the compiler
// would not notice two swapped flags.
void MainWindow::on_histogramClippingChanged(bool bShowWhitesClipping, bool bShowBlacksClipping) {
  for (ImageArea *area : m_ui->pageGridView->imageAreas())
    area->setWhitesBlacksClipping(bShowWhitesClipping, bShowBlacksClipping);
  QSettings settings;
  settings.setValue(QStringLiteral("ShowBlacksClipping"), bShowBlacksClipping);
  settings.setValue(QStringLiteral("ShowWhitesClipping"), bShowWhitesClipping);
}

void MainWindow::activeImageAreaZoomChanged(float zoom) {
  // The percentage counts device pixels: a zoom of 0.5 at a pixel ratio of 2 shows as 100%. The
  // slider handler in connectViews divides by the same factor to get back to a zoom.
  const int percent = int(zoom * m_devicePixelRatio * 100);
  const QString text = QStringLiteral("%1%").arg(percent);
  m_ui->zoomLabel->setText(text);
  m_ui->zoomIcon->setText(text);
  // Without the blocker the slider would set the zoom again from the truncated percentage: at a
  // ratio of 1, a zoom of 0.333 shows as 33 and would become 0.33.
  const QSignalBlocker blocker(m_ui->zoomSlider);
  m_ui->zoomSlider->setValue(percent);
}

void MainWindow::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  placeFloatingWidget();
}

void MainWindow::placeFloatingWidget() {
  // Resize events lead here too, and the check lets one pass while the form does not exist.
  if (m_ui == nullptr)
    return;
  const int menuHeight = m_ui->menubar->isVisible() ? m_ui->menubar->height() : 0;
  // Keeps the widget 2 pixels off the right edge, just under the top bar: in a window 1200 wide, a
  // widget of 60 goes to x = 1138. A hidden menu bar takes no height.
  m_floatingWidget->move(width() - m_floatingWidget->width() - 2, menuHeight + m_ui->top_toolbar->height());
}

// One visible panel is enough to hide all three; they are shown together only when none is
// visible.
void MainWindow::toggleAllPanels() {
  const bool anyShown = m_ui->left_toolbar->isVisible() || m_ui->right_toolbar->isVisible() ||
                        m_ui->filmStripWidget->isStripVisible();
  on_leftToolBarToggled(!anyShown);
  on_rightToolBarToggled(!anyShown);
  m_ui->filmStripWidget->setStripVisible(!anyShown);
}

// Steps from both bars to the right one alone, then to the left one alone, then back to both. With
// neither visible it also goes to both.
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
    // Only the full-screen bit is changed, so a window that was maximised before is maximised
    // again. Both bars are shown on leaving, whatever their state was on entering.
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
