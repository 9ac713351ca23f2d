/*
 * Keeps a horizontal list of thumbnails in step with the open files of an OpenFileManager. A
 * change of the open images rebuilds the model, a click goes to the manager, and the manager's
 * index signal then marks the current cell. Painting a cell whose pixmap is missing makes the
 * delegate ask FilmStripThumbsCache, which asks back through shouldProcess before it starts a job
 * and triggers a repaint once the pixmap is cached. Scrolling restarts a timer whose end reports
 * the visible rows to the manager. Row numbers serve as file indices throughout.
 */
#include "views/filmstripwidget.h"

#include <QAction>
#include <QDir>
#include <QPixmapCache>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>

#include "document/openfilemanager.h"
#include "ui_filmstripwidget.h"
#include "views/filmstripitemdelegate.h"
#include "views/filmstripthumbscache.h"
#include "views/viewresources.h"

namespace {
const char *const kFilmStripBarKey = "filmStripBar";
// QPixmapCache counts in kilobytes. A 94 x 94 thumbnail at 32 bits takes about 34.5 KB, so at a
// pixel ratio of 1 there is room for roughly 2,900.
constexpr int kPixmapCacheLimitKb = 100240;
constexpr int kVisibleRangeDelayMs = 1000;
} // namespace

FilmStripWidget::FilmStripWidget(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FilmStripWidget>()) {
  ensureViewResources();
  m_ui->setupUi(this);
  // The last reference may drop on a pool thread, where only a deferred deletion is safe; on the
  // cache's own thread it is deleted at once, so that nothing of it is left for the event queue to free.
  m_cache = QSharedPointer<FilmStripThumbsCache>(new FilmStripThumbsCache(), [](FilmStripThumbsCache *cache) {
    if (cache->thread() == QThread::currentThread())
      delete cache;
    else
      cache->deleteLater();
  });
  // Must exist before setNavigationsButtonsVisibility() runs, which restarts it and is called once
  // in this constructor.
  m_visibleRangeTimer = new QTimer(this);
  m_visibleRangeTimer->setObjectName(QStringLiteral("visibleRangeTimer"));
  m_visibleRangeTimer->setSingleShot(true);

  QScrollBar *scroll = m_ui->filmStrip->horizontalScrollBar();
  connect(m_ui->filmStripToggle, &QToolButton::toggled, this, &FilmStripWidget::onFilmStripToggleChecked);
  connect(m_ui->nextButton, &QPushButton::clicked, this, [scroll] { scroll->setValue(scroll->value() + 1); });
  connect(m_ui->previousButton, &QPushButton::clicked, this,
          [scroll] { scroll->setValue(scroll->value() - 1); });
  connect(scroll, &QScrollBar::valueChanged, this, &FilmStripWidget::setNavigationsButtonsVisibility);
  connect(scroll, &QScrollBar::rangeChanged, this, &FilmStripWidget::setNavigationsButtonsVisibility);
  // The repaint makes the delegate look in QPixmapCache again, where it now finds the new
  // thumbnail instead of drawing the loading picture.
  connect(m_cache.data(), &FilmStripThumbsCache::imageCached, m_ui->filmStrip->viewport(),
          QOverload<>::of(&QWidget::update));
  // Asked on the GUI thread before a job starts, so a direct answer.
  connect(m_cache.data(), &FilmStripThumbsCache::shouldProcess, this, &FilmStripWidget::shouldProcess,
          Qt::DirectConnection);

  m_ui->filmStrip->setItemDelegate(new FilmStripItemDelegate(m_cache, m_ui->filmStrip));
  setNavigationsButtonsVisibility();

  const bool shown = QSettings().value(QLatin1String(kFilmStripBarKey), true).toBool();
  m_ui->filmStripToggle->setChecked(shown);
  // setChecked() emits toggled only when the state changes. The direct call applies the visibility
  // and the arrow even when the button already had the stored state.
  onFilmStripToggleChecked(shown);
  installToggleShortcut();
  // The pixmap cache is shared by the whole application, so this limit holds for its other users
  // too.
  QPixmapCache::setCacheLimit(kPixmapCacheLimitKb);
}

FilmStripWidget::~FilmStripWidget() {
  // Jobs still queued end without reading their files; none of them waits on this thread.
  m_cache->release();
}

QListView *FilmStripWidget::listView() const {
  return m_ui->filmStrip;
}

void FilmStripWidget::installToggleShortcut() {
  auto *toggle = new QAction(this);
  toggle->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Space));
  addAction(toggle);
  connect(toggle, &QAction::triggered, this,
          [this] { m_ui->filmStripToggle->setChecked(!m_ui->filmStripToggle->isChecked()); });
}

void FilmStripWidget::setOpenFileManager(OpenFileManager *manager) {
  // Kept as a plain pointer, so the manager has to outlive its use here.
  m_manager = manager;
  connect(manager, &OpenFileManager::openImagesChanged, m_ui->filmStrip,
          [this, manager] { rebuildModel(manager); });
  connect(manager, &OpenFileManager::currentFileIndexChanged, this, [this](int index) {
    if (m_model != nullptr)
      m_ui->filmStrip->setCurrentIndex(m_model->index(index, 0));
  });
  connect(manager, &OpenFileManager::nextFileSelected, this, &FilmStripWidget::centerScrollList);
  connect(manager, &OpenFileManager::previousFileSelected, this, &FilmStripWidget::centerScrollList);
  // The click does not mark the cell through the manager's state directly: it sets the file index,
  // and currentFileIndexChanged brings the selection back to the list.
  connect(m_ui->filmStrip, &QListView::clicked, manager,
          [manager](const QModelIndex &index) { manager->setCurrentFileIndex(index.row()); });
  connect(m_visibleRangeTimer, &QTimer::timeout, this, [this] {
    m_visibleRangeTimer->stop();
    reportVisibleRange();
  });
  m_cache->setOpenFileManager(manager);
}

// Rows are appended in the order of openImages(), so row i stands for file index i. The click
// handler, the current index and shouldProcess depend on this.
void FilmStripWidget::rebuildModel(OpenFileManager *manager) {
  auto *model = new QStandardItemModel(this);
  for (const SharedVtlImage &image : manager->openImages()) {
    // This text is more than a label: the delegate reads it back as the QPixmapCache key and as
    // the path to load, so both must keep the same form.
    const QString key = QDir::toNativeSeparators(image->filePath());
    auto *item = new QStandardItem(key);
    item->setToolTip(key.split(QDir::separator()).last());
    item->setEditable(false);
    model->appendRow(item);
  }
  // Starts a new generation before the view can paint the new rows. Otherwise a pending row 3 of
  // the old model would block the request for the new row 3.
  m_cache->modelRebuilt();
  QStandardItemModel *old = m_model;
  m_model = model;
  m_ui->filmStrip->setModel(model);
  // Deleted only after the view has switched to the new model, so the view never works on a freed
  // one.
  delete old;
  // Photos closed around the current one leave it current without a new announcement: mark it again.
  const int current = manager->currentFileIndex();
  if (current >= 0 && current < model->rowCount())
    m_ui->filmStrip->setCurrentIndex(model->index(current, 0));
  reportVisibleRange();
}

// indexAt() gives row -1 where no cell lies. With five cells that end before the right edge, first
// is 0 and last is -1; an empty strip gives -1 for both.
void FilmStripWidget::visibleRange(int *first, int *last) const {
  const QRect area = m_ui->filmStrip->viewport()->rect();
  *first = m_ui->filmStrip->indexAt(area.topLeft()).row();
  *last = m_ui->filmStrip->indexAt(area.topRight()).row();
}

void FilmStripWidget::reportVisibleRange() {
  if (m_manager == nullptr)
    return;
  int first = -1;
  int last = -1;
  visibleRange(&first, &last);
  m_manager->setFilmstripVisibleRange(first, last);
}

void FilmStripWidget::centerScrollList(int index) {
  QScrollBar *scroll = m_ui->filmStrip->horizontalScrollBar();
  // Treats one scroll unit as one cell. With a page of 8, index 10 scrolls to 6; index 2 would
  // give -2, which the scroll bar limits to its minimum.
  scroll->setValue(index - scroll->pageStep() / 2);
}

bool FilmStripWidget::isIndexVisible(int index) {
  int first = -1;
  int last = -1;
  visibleRange(&first, &last);
  // A last of -1 means the cells end before the right edge, so every row from first on counts as
  // visible.
  return index >= first && (index <= last || last == -1);
}

// Its return value becomes the result of the cache's emit, and false drops the request. The bounds
// check comes first because isIndexVisible() sets no upper limit when last is -1.
bool FilmStripWidget::shouldProcess(QString filePath, int index) {
  if (m_model == nullptr || index < 0 || index >= m_model->rowCount())
    return false;
  QPixmap cached;
  return isIndexVisible(index) && !QPixmapCache::find(filePath, &cached);
}

void FilmStripWidget::onThumbUpdated(QString) {
  m_ui->filmStrip->viewport()->update();
}

void FilmStripWidget::setNavigationsButtonsVisibility() {
  const QScrollBar *scroll = m_ui->filmStrip->horizontalScrollBar();
  m_ui->previousButton->setVisible(scroll->value() > 0);
  m_ui->nextButton->setVisible(scroll->value() < scroll->maximum());
  m_ui->nextButton->updateGeometry();
  m_visibleRangeTimer->stop();
  // Each scroll or range change starts the wait again, so changes at 0, 400 and 800 ms lead to a
  // single report at about 1800 ms.
  m_visibleRangeTimer->start(kVisibleRangeDelayMs);
}

void FilmStripWidget::onFilmStripToggleChecked(bool checked) {
  m_ui->filmStripContainer->setVisible(checked);
  m_ui->filmStripToggle->setArrowType(checked ? Qt::DownArrow : Qt::UpArrow);
  QSettings().setValue(QLatin1String(kFilmStripBarKey), checked);
}

void FilmStripWidget::setStripVisible(bool visible) {
  // Goes through the button, so that its toggled handler folds the strip, turns the arrow and
  // stores the setting.
  m_ui->filmStripToggle->setChecked(visible);
}

bool FilmStripWidget::isStripVisible() const {
  return m_ui->filmStripToggle->isChecked();
}
