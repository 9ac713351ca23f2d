// The window-level keys: zoom, full screen, panels, strength nudges, apply and cancel, moving through the
// photos.
#include <algorithm>

#include <QAbstractButton>
#include <QAction>

#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
#include "views/imagearea.h"
#include "widgets/strengthwidget.h"

// The window owns the action, but attachTo is the widget against which the shortcut context is
// judged. Passing a child widget therefore narrows when the keys work without changing who deletes
// the action.
QAction *MainWindow::addShortcutAction(const QList<QKeySequence> &keys, QWidget *attachTo,
                                       Qt::ShortcutContext context) {
  auto *action = new QAction(this);
  action->setShortcuts(keys);
  action->setShortcutContext(context);
  attachTo->addAction(action);
  return action;
}

void MainWindow::createShortcutActions() {
  // Wraps a zoom operation so that the area is looked up at each trigger, not when the action is
  // made. The current area can change in between, and with no area the key does nothing.
  const auto onArea = [this](auto apply) {
    return [this, apply] {
      if (ImageArea *area = currentArea())
        apply(area);
    };
  };
  QAction *fitOrActual = addShortcutAction({QKeySequence(Qt::Key_Z)}, this);
  connect(fitOrActual, &QAction::triggered, fitOrActual, onArea([this](ImageArea *area) {
            // Switches between two states: from mode 1 it goes to the fixed zoom, and from any
            // other state back to mode 1. With a device pixel ratio of 2 the fixed zoom is 0.5.
            if (area->zoomMode() == AbstractImageArea::ZoomMode(1))
              area->setZoom(float(1.0 / m_devicePixelRatio));
            else
              area->setZoomMode(AbstractImageArea::ZoomMode(1));
          }));
  QAction *fit = addShortcutAction({QKeySequence(Qt::CTRL + Qt::Key_0)}, this);
  connect(fit, &QAction::triggered, fit,
          onArea([](ImageArea *area) { area->setZoomMode(AbstractImageArea::ZoomMode(1)); }));
  QAction *actual = addShortcutAction({QKeySequence(Qt::CTRL + Qt::Key_1)}, this);
  connect(actual, &QAction::triggered, actual,
          onArea([this](ImageArea *area) { area->setZoom(float(1.0 / m_devicePixelRatio)); }));
  QAction *zoomIn = addShortcutAction(
      {QKeySequence(Qt::CTRL + Qt::Key_Equal), QKeySequence(Qt::CTRL + Qt::Key_Plus)}, this);
  connect(zoomIn, &QAction::triggered, zoomIn, onArea([](ImageArea *area) { area->zoomIn(); }));
  QAction *zoomOut = addShortcutAction({QKeySequence(Qt::CTRL + Qt::Key_Minus)}, this);
  connect(zoomOut, &QAction::triggered, zoomOut, onArea([](ImageArea *area) { area->zoomOut(); }));
  // setZoomActionsEnabled works through this list, so a zoom action left out of it would stay
  // active when the others are disabled.
  m_zoomActions = {actual, zoomIn, zoomOut, fit, fitOrActual};
  // The top bar's zoom buttons run the same actions, so cropping disables both together.
  const auto bindButton = [](QAbstractButton *button, QAction *action) {
    connect(button, &QAbstractButton::clicked, action, [action] {
      if (action->isEnabled())
        action->activate(QAction::Trigger);
    });
  };
  bindButton(m_ui->zoomIcon, fitOrActual);
  bindButton(m_ui->zoomInButton, zoomIn);
  bindButton(m_ui->zoomOutButton, zoomOut);

  QAction *fullScreen = addShortcutAction({QKeySequence(Qt::Key_QuoteLeft)}, this);
  connect(fullScreen, &QAction::triggered, fullScreen, [this] { toggleFullScreen(); });

  // The bare bracket keys move the strength by 5 and the Alt versions by 1, up for the right
  // bracket and down for the left.
  const struct {
    QKeySequence key;
    int step;
  } nudges[] = {{QKeySequence(Qt::ALT + Qt::Key_BracketRight), 1},
                {QKeySequence(Qt::ALT + Qt::Key_BracketLeft), -1},
                {QKeySequence(Qt::Key_BracketRight), 5},
                {QKeySequence(Qt::Key_BracketLeft), -5}};
  for (const auto &nudge : nudges) {
    // Qt does not match a shortcut whose widget is hidden or disabled, so these keys work only
    // while the strength widget is shown and enabled.
    QAction *action = addShortcutAction({nudge.key}, m_ui->strengthWidget);
    // The step is copied into the lambda because the table is local and gone by the time a key is
    // pressed.
    const int step = nudge.step;
    connect(action, &QAction::triggered, action, [this, step] { nudgeStrength(step); });
  }

  QAction *allPanels = addShortcutAction({QKeySequence(Qt::Key_Tab)}, this);
  connect(allPanels, &QAction::triggered, allPanels, [this] { toggleAllPanels(); });
  // Qt reports Shift+Tab as Backtab, which may come with or without the Shift modifier, so both
  // sequences are registered.
  QAction *cycle =
      addShortcutAction({QKeySequence(Qt::SHIFT + Qt::Key_Backtab), QKeySequence(Qt::Key_Backtab)}, this);
  connect(cycle, &QAction::triggered, cycle, [this] { cycleToolBars(); });

  // Qt tells the main Return key from the keypad's Enter, so both are listed.
  QAction *apply = addShortcutAction(
      {QKeySequence(Qt::CTRL + Qt::Key_Return), QKeySequence(Qt::CTRL + Qt::Key_Enter)}, this);
  connect(apply, &QAction::triggered, apply, [this] { m_globalOperations->apply(); });
  QAction *cancel = addShortcutAction({QKeySequence(Qt::Key_Escape)}, this);
  connect(cancel, &QAction::triggered, cancel, [this] { m_globalOperations->cancel(); });

  // The plain arrows act only while the focus is in the page grid or one of its children, which
  // leaves them to sliders and text fields elsewhere. The Shift versions below are attached to the
  // window instead.
  QAction *next =
      addShortcutAction({QKeySequence(Qt::Key_Right)}, m_ui->pageGridView, Qt::WidgetWithChildrenShortcut);
  connect(next, &QAction::triggered, m_openFileManager, &OpenFileManager::selectNextFile);
  QAction *previous =
      addShortcutAction({QKeySequence(Qt::Key_Left)}, m_ui->pageGridView, Qt::WidgetWithChildrenShortcut);
  connect(previous, &QAction::triggered, m_openFileManager, &OpenFileManager::selectPreviousFile);
  QAction *nextPage = addShortcutAction({QKeySequence(Qt::SHIFT + Qt::Key_Right)}, this);
  connect(nextPage, &QAction::triggered, m_openFileManager, &OpenFileManager::selectNextPage);
  QAction *previousPage = addShortcutAction({QKeySequence(Qt::SHIFT + Qt::Key_Left)}, this);
  connect(previousPage, &QAction::triggered, m_openFileManager, &OpenFileManager::selectPreviousPage);
  QAction *first = addShortcutAction({QKeySequence(Qt::SHIFT + Qt::Key_Up)}, this);
  connect(first, &QAction::triggered, m_openFileManager, &OpenFileManager::selectFirstFile);
  QAction *lastPage = addShortcutAction({QKeySequence(Qt::SHIFT + Qt::Key_Down)}, this);
  connect(lastPage, &QAction::triggered, m_openFileManager, &OpenFileManager::selectLastPage);

  // The action is in no menu and on no widget, so Ctrl+S stays with Save alone.
  m_ui->actionSaveAndClose->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_S));
  m_ui->actionSaveAndClose->setShortcutContext(Qt::WindowShortcut);
}

// Starts from the value the strength widget shows, not one read from the image, then writes the
// result to the image and to the controls so that they agree. Without a current image the controls
// stay put too.
void MainWindow::nudgeStrength(int step) {
  const SharedVtlImage image = m_openFileManager->currentImage();
  if (!image)
    return;
  // The strength stays within the slider's range, so a nudge at either end changes nothing.
  const int value = std::clamp(m_ui->strengthWidget->value() + step, 0, 200);
  image->setUberValue(value, NEW_STEP, false);
  setStrengthControls(value);
}

// Also governs the top bar's zoom buttons, since their click handlers test whether the bound
// action is enabled. The action list is empty until createShortcutActions has run, so an earlier
// call has no effect.
void MainWindow::setZoomActionsEnabled(bool enabled) {
  for (QAction *action : m_zoomActions)
    action->setEnabled(enabled);
}
