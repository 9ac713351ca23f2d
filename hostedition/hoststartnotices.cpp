#include "hostedition/hoststartnotices.h"

#include <cstdio>

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>

#include "app/mainwindow/mainwindow.h"
#include "document/openfilemanager.h"
#include "document/photofileprobe.h"

namespace {

// Keeps a box centred over its window while the box is up: a box shown as the window starts is placed
// over the window's first size, and the window manager maximises the window after that.
class CentredOverWindow : public QObject {
public:
  CentredOverWindow(QWidget *window, QWidget *box) : QObject(box), m_window(window), m_box(box) {
    window->installEventFilter(this);
  }
  ~CentredOverWindow() override {
    if (m_window)
      m_window->removeEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        m_box->isVisible()) {
      const QRect frame = m_box->frameGeometry();
      m_box->move(m_window->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    return false;
  }

private:
  QPointer<QWidget> m_window;
  QWidget *m_box;
};

} // namespace

void HostStartNotices::say(const QString &line) {
  std::fprintf(stderr, "VanteloTessaraLR: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

void HostStartNotices::emptyList(const QString &listPath) {
  say(QStringLiteral("the list file \"%1\" names no photo").arg(listPath));
  m_boxes.append({tr("The list of photos handed over names no photo."), QDir::toNativeSeparators(listPath)});
}

void HostStartNotices::unknownPreset(const QString &name, const QString &used) {
  say(QStringLiteral("no preset named \"%1\"; the photos open with \"%2\"").arg(name, used));
  m_boxes.append({tr("The preset asked for was not found."),
                  tr("There is no preset named \"%1\". The photos open with \"%2\".").arg(name, used)});
}

void HostStartNotices::refusedPhotos(const QStringList &paths) {
  // Files of a format this edition does not open (camera RAW among them) are refused by the window
  // before any look at their content: they count here as they do in its box.
  const QStringList openable = OpenFileManager::openableFiles(paths);
  QList<PhotoFileProbe::Refused> refused;
  for (const QString &path : paths) {
    if (openable.contains(path))
      continue;
    // A missing file or a folder keeps its own reason.
    const QString reason = PhotoFileProbe::refusal(path);
    refused.append({path, reason.isEmpty() ? tr("unsupported format") : reason});
  }
  PhotoFileProbe::acceptable(openable, &refused);
  if (refused.isEmpty())
    return;
  QStringList named;
  for (const PhotoFileProbe::Refused &file : refused)
    named.append(QStringLiteral("%1 (%2)").arg(
        file.path.isEmpty() ? QStringLiteral("an empty path")
                            : QString(file.path).replace(QLatin1Char('\n'), QStringLiteral("\\n")),
        file.reason));
  say(QStringLiteral("%1 of %2 photos cannot be opened: %3")
          .arg(refused.size())
          .arg(paths.size())
          .arg(named.join(QStringLiteral(", "))));
}

QStringList HostStartNotices::boxTexts() const {
  QStringList texts;
  for (const Box &box : m_boxes)
    texts.append(box.text + QLatin1Char('|') + box.informative);
  return texts;
}

void HostStartNotices::showOver(QWidget *window) const {
  for (const Box &text : m_boxes) {
    QMessageBox box(window);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    // The short line as the text, the long one where the box wraps it.
    box.setText(text.text);
    box.setInformativeText(text.informative);
    box.setStandardButtons(QMessageBox::Ok);
    // The style sheet's accent for the one answer.
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    ok->setProperty("buttonType", QStringLiteral("messageAccent"));
    ok->style()->unpolish(ok);
    ok->style()->polish(ok);
    if (window != nullptr)
      new CentredOverWindow(window, &box);
    MainWindow::dialogs().messageBox(&box);
  }
}
