/*
 * Runs the start screen that takes the place of the page grid, and keeps the controls in step with
 * the open photos. setupHomeScreen() has to run first: setHomeScreenVisible() and eventFilter()
 * use the spinner it makes. updateControlStates() works from the open-file manager's current
 * index, where a negative value means no photo, and goes on to clear or refresh the thumbnails of
 * looksViewWidget and presetWidget.
 */
#include "app/mainwindow/mainwindow.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>

#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
#include "views/waitingspinnerwidget.h"

void MainWindow::setupHomeScreen() {
  // The country of the system locale picks the picture, not its language: a French-speaking system
  // set to Canada gets "en".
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
  // Half the file's pixels times the screen ratio: a picture 800 pixels wide becomes 400 at ratio
  // 1 and stays 800 at ratio 2.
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
  // removeItem() hands the picture back without deleting it, so it can return later. Taking it out
  // first also keeps it from being added twice.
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
  // isHidden() tells the state set on the widget itself, even while the window is not shown yet.
  // Focus moves only on a real change, so repeated calls do not pull it away from another control.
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

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_ui->homeScreen && event->type() == QEvent::MouseButtonPress) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A click while the spinner turns opens nothing and goes on to the base class.
    if (m_ui->homeScreen->rect().contains(mouse->pos()) && !m_homeSpinner->isSpinning()) {
      on_actionOpen_triggered();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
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

void MainWindow::updateControlStates() {
  const int current = m_openFileManager->currentFileIndex();
  const int count = m_openFileManager->openImages().size();
  // Syncing needs a photo after the current one: with three open, indexes 0 and 1 enable it and 2
  // does not.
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
  // A photo with a file path is passed on by that path alone; the platform stands in only when
  // there is none.
  QVTLPlatform *platform = path.isEmpty() ? image->platform() : nullptr;
  m_ui->looksViewWidget->setThumbnailImage(path, platform);
  m_ui->presetWidget->setThumbnailPhoto(path, platform);
}
