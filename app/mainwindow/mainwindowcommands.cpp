/*
 * Prints a photo at full size, exports the current photo's parameters as text and supplies the
 * dialog functions that the window calls through a replaceable table. A print request goes
 * straight on when the original full size is present, and otherwise waits on signals until it
 * arrives, the load fails or the photo closes. Both print entry points then share one path: the
 * picture is corrected first, the painter is opened on the printer second, and the turned and
 * cropped picture is placed on the page last. A null image or false carries a failure back up that
 * path.
 */
#include "app/mainwindow/mainwindow.h"

#include <QColorDialog>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include "app/mainwindow/ui_mainwindow.h"
#include "document/imagemodel.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "model/apiexport.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"

namespace {

QStringList runOpenDialog(QWidget *parent, const QString &caption, const QString &folder,
                          const QString &filter) {
  return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString runExportDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter) {
  // Built as an object so that a default suffix can be set: a typed name "report" comes back as
  // "report.txt". Cancelling gives an empty string, which the exporter takes as nothing to do.
  QFileDialog dialog(parent, caption, path, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.selectFile(path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

bool runPrintDialog(QPrinter *printer, QWidget *parent) {
  QPrintDialog dialog(printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

int runMessageBox(QMessageBox *box) {
  return box->exec();
}

int runDialog(QDialog *dialog) {
  return dialog->exec();
}

QString runFolderDialog(QWidget *parent, const QString &caption, const QString &folder) {
  return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

QColor runColourDialog(QWidget *parent, const QColor &start) {
  // Cancelling gives an invalid QColor, not the start colour.
  return QColorDialog::getColor(start, parent);
}

} // namespace

MainWindow::DialogFunctions &MainWindow::dialogs() {
  // Filled on the first call in the order of the struct's members, so the two lists must change
  // together. Callers get a reference to the one shared table: assigning a member changes that
  // dialog for every later call.
  static DialogFunctions functions{runOpenDialog, runExportDialog, runPrintDialog, runMessageBox,
                                   runDialog,     runFolderDialog, runColourDialog};
  return functions;
}

void MainWindow::on_actionPrint_triggered() {
  const SharedVtlImage image = m_currentImage;
  if (!image || (image->loadStatus() != LOADED && image->loadStatus() != CORRECTED))
    return;
  if (image->availableImages() & VtlImage::FULLRES_ORIGINAL) {
    printImage(image);
    return;
  }
  // The photo asked for is printed once its full size is there, whichever photo is current by then; the
  // wait ends with a message when that photo closes or fails to load.
  auto *context = new QObject(this);
  // Each outcome of the wait ends here. deleteLater leaves the context alive until the event loop
  // deletes it, so the handlers also need the done property to let only the first outcome count.
  auto end = [this, context](const QString &failure) {
    context->disconnect();
    disconnect(context);
    context->deleteLater();
    if (!failure.isEmpty())
      showLargeMessage(this, failure);
  };
  // A QPointer does not keep a closed photo alive during the wait, as a captured shared pointer
  // would.
  const QPointer<VtlImage> photo(image.data());
  // Queued, so that printing with its modal dialog starts from the event loop and not inside the
  // code that sent the signal.
  connect(
      image.data(), &VtlImage::requestImageReadyForPrint, context,
      [this, context, photo, end] {
        if (context->property("done").toBool())
          return;
        context->setProperty("done", true);
        // Searching the open photos turns the raw pointer back into a shared one, which keeps the
        // photo alive while the dialog and the print run. Without a match nothing is printed.
        SharedVtlImage asked;
        for (const SharedVtlImage &open : m_openFileManager->openImages())
          if (open.data() == photo.data())
            asked = open;
        end(QString());
        if (asked)
          printImage(asked);
      },
      Qt::QueuedConnection);
  connect(image.data(), &VtlImage::requestLoadStatusChange, context, [context, end](int status) {
    if (status != LOAD_FAILED || context->property("done").toBool())
      return;
    context->setProperty("done", true);
    end(tr("The photo could not be loaded at full size for printing."));
  });
  connect(m_openFileManager, &OpenFileManager::openImagesChanged, context,
          [context, photo, end](const QList<SharedVtlImage> &open) {
            for (const SharedVtlImage &still : open)
              if (still.data() == photo.data())
                return;
            if (context->property("done").toBool())
              return;
            context->setProperty("done", true);
            end(tr("The photo was closed before it could be printed."));
          });
  // Asked for last, once the connections exist, so that a signal sent during this call is not
  // missed.
  image->setShouldComputeFullRes(true);
}

void MainWindow::printImage(const SharedVtlImage &image) {
  QPrinter printer(QPrinter::HighResolution);
  if (!dialogs().printDialog(&printer, this))
    return;
  // Corrected before the painter starts, so a failure leaves no blank page behind.
  const QImage picture = correctedForPrint(image);
  if (picture.isNull()) {
    printer.abort();
    showLargeMessage(this, tr("The photo could not be printed: its correction at full size failed."));
    return;
  }
  if (!paintOnPrinter(&printer, picture, image->imageModel())) {
    printer.abort();
    showLargeMessage(this, tr("The photo could not be printed: the printer did not accept the page."));
  }
}

bool MainWindow::printImageTo(QPrinter *printer, const SharedVtlImage &image) {
  const QImage picture = correctedForPrint(image);
  return !picture.isNull() && paintOnPrinter(printer, picture, image->imageModel());
}

QImage MainWindow::correctedForPrint(const SharedVtlImage &image) {
  QImage picture;
  // Evaluated left to right: photo, platform and preset must exist before the corrections are
  // applied, and the picture is fetched only after applyCorrections has returned 0.
  if (!image || image->platform() == nullptr || !image->preset() ||
      image->platform()->applyCorrections(image->preset()->params(), image->detector(), true) != 0 ||
      image->platform()->image(&picture, false, true) != 0)
    return QImage();
  return picture;
}

bool MainWindow::paintOnPrinter(QPrinter *printer, const QImage &picture, const ImageModel *model) {
  QPainter painter;
  if (!painter.begin(printer))
    return false;
  paintPrintImage(&painter, picture, model);
  return painter.end();
}

void MainWindow::paintPrintImage(QPainter *painter, const QImage &image, const ImageModel *model) {
  if (image.isNull())
    return;
  const QTransform transform = model != nullptr ? model->transform() : QTransform();
  // The crop is measured from the top left of this turned box. A 4000x3000 photo turned by 90
  // degrees has a box 3000 wide and 4000 high; uncropped on a 4800x6800 page the factor is the
  // smaller of 1.6 and 1.7, so it prints 4800x6400 with 200 pixels free above and below.
  const QRectF box = transform.mapRect(QRectF(image.rect()));
  QRectF crop = model != nullptr ? model->fullResCropRect() : QRectF();
  // An empty crop means the whole photo; this also keeps the division by the crop width below away
  // from zero.
  if (crop.isEmpty())
    crop = QRectF(0, 0, box.width(), box.height());
  const QSizeF page(painter->device()->width(), painter->device()->height());
  const double factor = crop.size().scaled(page, Qt::KeepAspectRatio).width() / crop.width();
  const QRectF scaled = QTransform::fromScale(factor, factor).mapRect(crop);

  painter->save();
  // The painter applies the latest call to a point first: the photo is turned, its box moved to
  // the origin, then scaled and centred. The clip is set between scaling and that move because the
  // crop is given in box coordinates.
  painter->translate(page.width() * 0.5 - scaled.center().x(), page.height() * 0.5 - scaled.center().y());
  painter->scale(factor, factor);
  painter->setClipRect(crop, Qt::ReplaceClip);
  painter->translate(-box.left(), -box.top());
  painter->setTransform(transform, true);
  painter->drawImage(QPointF(0, 0), image);
  painter->restore();
}

void MainWindow::onExportToAPI(QWidget *parent) {
  if (!m_currentImage || !m_currentImage->preset())
    return;
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (folder.isEmpty() || !QDir(folder).exists())
    folder = QDir::homePath();
  QString path =
      dialogs().exportFileName(this, tr("Export API Parameters To"),
                               folder + QStringLiteral("/VT_API_param.txt"), QStringLiteral("*.txt"));
  if (path.isEmpty())
    return;
  // A name with another ending keeps it: "look.dat" becomes "look.dat.txt".
  if (!path.endsWith(QLatin1String(".txt")))
    path += QStringLiteral(".txt");

  const QVTLParams *params = m_currentImage->preset()->params();
  // QSaveFile replaces the target only on commit, so a failed export leaves an existing file as it
  // was.
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
  if (written) {
    QTextStream out(&file);
    out << exportPresetToApiV7(*params, false) << '\n'
        << exportPresetToApiV7(*params, true) << '\n'
        << exportPresetToApiV6(params->block(0)) << '\n';
    // The stream buffers its text, so it is flushed before its status is read and the file
    // committed.
    out.flush();
    written = out.status() == QTextStream::Ok && file.commit();
  }
  const QString name = QFileInfo(path).fileName();
  showLargeMessage(parent != nullptr ? parent : this,
                   written ? tr("API parameters successfully exported to:\n%1").arg(name)
                           : tr("Failed to export API to:\n%1").arg(name));
}

void MainWindow::onPresetWriteFailed(const QString &filePath) {
  // Several groups may fail in one write-back: one box is enough, the groups stay in memory.
  if (m_writeFailureShown)
    return;
  m_writeFailureShown = true;
  showLargeMessage(this,
                   tr("The presets could not be written to:\n%1").arg(QDir::toNativeSeparators(filePath)));
  m_writeFailureShown = false;
}
