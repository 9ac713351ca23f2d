/*
 * Shows a two-level model as a scrolling column of sections with tiles inside them. Model signals
 * drive the widgets: inserted rows create and place them, rows about to go discard them, and a
 * reset clears and rebuilds everything. m_groups and m_thumbnails map model indexes to widgets,
 * and the other methods find their widget through these maps. Clicks on a section and arrow keys
 * only change the selection model, whose signals then update the highlighting, open groups and
 * scroll.
 */
#include "widgets/thumbnailcategoryview.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "model/expandablegroup.h"
#include "widgets/thumbnailgroup.h"
#include "widgets/thumbnailwidget.h"

namespace {

// A section row answers this role with its ExpandableGroup; a row that yields null simply gets no
// expansion handling.
constexpr int groupObjectRole = Qt::UserRole + 1;

// A tile may go while its own star or click is still being handled (a favourite copy unstarred from its
// tile): it is hidden at once and deleted once the event has been handled.
void discard(QWidget *widget) {
  if (widget) {
    widget->hide();
    widget->deleteLater();
  }
}

} // namespace

ThumbnailCategoryView::ThumbnailCategoryView(QWidget *parent)
    : QScrollArea(parent), m_content(new QWidget), m_layout(new QVBoxLayout(m_content)) {
  setObjectName(QStringLiteral("thumbnailCategoryView"));
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  m_content->setObjectName(QStringLiteral("thumbnailCategoryContent"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(1);
  // The stretch takes the spare height, so that a few sections stay packed at the top. Sections
  // are inserted by row, which keeps it behind them.
  m_layout->addStretch(1);
  setWidget(m_content);
}

ThumbnailCategoryView::~ThumbnailCategoryView() = default;

void ThumbnailCategoryView::setModel(QAbstractItemModel *model) {
  if (m_model)
    disconnect(m_model, nullptr, this, nullptr);
  clearWidgets();
  m_model = model;
  QItemSelectionModel *old = m_selectionModel;
  // Created before the view connects its own slots, so on a row removal the selection model reacts
  // first, while the widgets of those rows are still in the maps.
  m_selectionModel = model ? new QItemSelectionModel(model, this) : nullptr;
  delete old;
  if (!model)
    return;
  connect(model, &QAbstractItemModel::dataChanged, this, &ThumbnailCategoryView::onDataChanged);
  // The widgets go before the reset, while the indexes they are filed under still mean something;
  // rebuild() then starts from empty maps.
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ThumbnailCategoryView::clearWidgets);
  connect(model, &QAbstractItemModel::modelReset, this, &ThumbnailCategoryView::rebuild);
  connect(model, &QAbstractItemModel::rowsInserted, this, &ThumbnailCategoryView::onRowsInserted);
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &ThumbnailCategoryView::onRowsAboutToBeRemoved);
  rebuild();
  connectSelectionModel();
}

void ThumbnailCategoryView::clearWidgets() {
  for (ThumbnailWidget *tile : qAsConst(m_thumbnails))
    discard(tile);
  m_thumbnails.clear();
  for (ThumbnailGroup *section : qAsConst(m_groups)) {
    m_layout->removeWidget(section);
    discard(section);
  }
  m_groups.clear();
}

void ThumbnailCategoryView::rebuild() {
  clearWidgets();
  if (!m_model)
    return;
  const int groups = m_model->rowCount();
  if (groups > 0)
    onRowsInserted(QModelIndex(), 0, groups - 1);
}

// Handles both levels: an invalid parent means new sections, which may arrive with children
// already in them, and a top-level parent means new tiles in an existing section. Deeper rows
// create nothing.
void ThumbnailCategoryView::onRowsInserted(const QModelIndex &parent, int first, int last) {
  if (!parent.isValid()) {
    for (int row = first; row <= last; ++row) {
      const QModelIndex group = m_model->index(row, 0);
      createGroupWidget(group);
      const int children = m_model->rowCount(group);
      for (int child = 0; child < children; ++child)
        createThumbnailWidget(m_model->index(child, 0, group));
    }
    placeGroups();
  } else if (!parent.parent().isValid()) {
    for (int row = first; row <= last; ++row)
      createThumbnailWidget(m_model->index(row, 0, parent));
  }
  // Sections and tiles follow the row order of the model whatever order they were made in.
  for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
    // After new sections every section is put in order; after new tiles only the one that received
    // them.
    if (it.key().isValid() && (!parent.isValid() || it.key() == parent)) {
      const int children = m_model->rowCount(it.key());
      for (int child = 0; child < children; ++child) {
        if (ThumbnailWidget *tile = m_thumbnails.value(m_model->index(child, 0, it.key())))
          it.value()->placeThumbnail(tile, child);
      }
    }
  }
}

// Goes through the rows in ascending order, so that when a section is put at its row the ones
// above it are already in place.
void ThumbnailCategoryView::placeGroups() {
  const int groups = m_model->rowCount();
  for (int row = 0; row < groups; ++row) {
    if (ThumbnailGroup *section = m_groups.value(m_model->index(row, 0))) {
      m_layout->removeWidget(section);
      m_layout->insertWidget(row, section);
    }
  }
}

// Runs before the model drops the rows, because the children of a section can be looked up only
// while they exist. take() also clears the map entries, so no later lookup finds a widget that is
// waiting for deletion.
void ThumbnailCategoryView::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = m_model->index(row, 0, parent);
    const int children = m_model->rowCount(index);
    for (int child = 0; child < children; ++child)
      discard(m_thumbnails.take(m_model->index(child, 0, index)));
    if (ThumbnailWidget *tile = m_thumbnails.take(index)) {
      if (ThumbnailGroup *section = m_groups.value(parent))
        section->removeThumbnail(tile);
      discard(tile);
    }
    if (ThumbnailGroup *section = m_groups.take(index)) {
      m_layout->removeWidget(section);
      discard(section);
    }
  }
}

void ThumbnailCategoryView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
  // Whatever columns changed, the widgets belong to column 0, so each row is updated once through
  // that column.
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
    updateThumbnailWidget(topLeft.sibling(row, 0));
}

void ThumbnailCategoryView::createGroupWidget(const QModelIndex &index) {
  // A row that already has its section keeps it, so a repeated call makes no second widget.
  if (!index.isValid() || m_groups.contains(index))
    return;
  auto *section = new ThumbnailGroup(index.data(Qt::DisplayRole).toString(), m_content);
  m_groups.insert(index, section);
  // The section outlives row changes above it, so the click handler needs an index that moves with
  // the row; it turns invalid once the row is removed.
  const QPersistentModelIndex row(index);
  connect(section, &ThumbnailGroup::selected, this, [this, row]() {
    if (m_selectionModel && row.isValid())
      m_selectionModel->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
  });
  // From here section and group follow each other: opening the widget updates the group, and a
  // change of the group's status updates the widget.
  if (auto *group = qvariant_cast<ExpandableGroup *>(index.data(groupObjectRole))) {
    section->setTitle(group->localizedName(QString()));
    section->setExpanded(group->isExpanded());
    connect(section, &ThumbnailGroup::expandedChanged, group, &ExpandableGroup::setExpanded);
    connect(group, &ExpandableGroup::statusChanged, section, &ThumbnailGroup::setExpanded);
  }
}

// Creates nothing here, so no tile is filed by this body; the callers look tiles up afterwards and
// skip the indexes that have none.
void ThumbnailCategoryView::createThumbnailWidget(const QModelIndex &) {}

void ThumbnailCategoryView::updateThumbnailWidget(const QModelIndex &) {}

void ThumbnailCategoryView::connectSelectionModel() {
  if (!m_selectionModel)
    return;
  connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
          &ThumbnailCategoryView::onSelectionChanged);
  connect(m_selectionModel, &QItemSelectionModel::currentChanged, this,
          &ThumbnailCategoryView::onCurrentChanged);
}

void ThumbnailCategoryView::onSelectionChanged(const QItemSelection &selected,
                                               const QItemSelection &deselected) {
  // Deselected rows come first on purpose. When the selection moves between two tiles of one
  // section, the section is switched off here and on again below; the other order would leave it
  // unmarked.
  for (const QModelIndex &index : deselected.indexes()) {
    if (ThumbnailGroup *own = m_groups.value(index))
      own->setSelected(false);
    if (ThumbnailWidget *tile = m_thumbnails.value(index))
      tile->setSelected(false);
    if (ThumbnailGroup *section = m_groups.value(index.parent()))
      section->setSelected(false);
  }
  for (const QModelIndex &index : selected.indexes()) {
    if (ThumbnailGroup *own = m_groups.value(index)) {
      own->setSelected(true);
      ensureWidgetVisible(own, 0, 0);
    }
    if (ThumbnailWidget *tile = m_thumbnails.value(index)) {
      tile->setSelected(true);
      // A tile chosen from elsewhere (keys, another view) is shown: its group opens.
      if (auto *group = qvariant_cast<ExpandableGroup *>(index.parent().data(groupObjectRole)))
        group->setExpanded(true);
    }
    if (ThumbnailGroup *section = m_groups.value(index.parent())) {
      section->setSelected(true);
      ensureWidgetVisible(section, 0, 0);
    }
  }
}

void ThumbnailCategoryView::onCurrentChanged(const QModelIndex &current) {
  if (ThumbnailWidget *tile = m_thumbnails.value(current)) {
    // A tile inside a closed section is not visible and has no useful place to scroll to.
    if (tile->isVisible())
      ensureWidgetVisible(tile);
  }
}

// The arrow keys walk the two-column grid of each open section and the section rows between them; every
// other key is taken here, so none scrolls the view away from the current tile.
void ThumbnailCategoryView::keyPressEvent(QKeyEvent *event) {
  event->accept();
  const int key = event->key();
  if (!m_model || !m_selectionModel ||
      (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down))
    return;
  const QModelIndex current = m_selectionModel->currentIndex();
  if (!current.isValid())
    return;
  const auto moveTo = [this](const QModelIndex &target) {
    // An invalid target leaves the current row alone, so a key pressed at either end of the list
    // does nothing.
    if (target.isValid())
      m_selectionModel->setCurrentIndex(target,
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
  };
  const auto moveBy = [this, &moveTo](const QModelIndex &from, int step) {
    // Stepping past the first or last row relies on index() returning an invalid index, which
    // moveTo() ignores.
    moveTo(m_model->index(from.row() + step, from.column(), from.parent()));
  };
  // On a tile, Left and Right step by one and Up and Down by two, one grid row. With 5 tiles, Down
  // from 2 goes to 4; from 3 there is nothing directly below, so it steps by one to 4; from 4 it
  // goes to the next section. With 6 tiles, 4 and 5 form the last grid row and both leave. Up from
  // 0 or 1 reaches the section's own row.
  if (current.parent().isValid()) {
    const QModelIndex group = current.parent();
    const int row = current.row();
    const int count = m_model->rowCount(group);
    if (key == Qt::Key_Left)
      row == 0 ? moveTo(group) : moveBy(current, -1);
    else if (key == Qt::Key_Right)
      row == count - 1 ? moveBy(group, 1) : moveBy(current, 1);
    else if (key == Qt::Key_Up)
      row <= 1 ? moveTo(group) : moveBy(current, -2);
    else if (row == count - 1 || (row == count - 2 && count % 2 == 0))
      moveBy(group, 1);
    else
      moveBy(current, row == count - 2 ? 1 : 2);
    return;
  }
  // On a section row, Left closes it. Right opens a closed section and, pressed again, enters its
  // first tile.
  auto *group = qvariant_cast<ExpandableGroup *>(current.data(groupObjectRole));
  const bool expanded = group && group->isExpanded();
  if (key == Qt::Key_Left) {
    if (group)
      group->collapse();
  } else if (key == Qt::Key_Right) {
    if (group && !expanded)
      group->expand();
    else if (expanded)
      moveTo(m_model->index(0, 0, current));
  } else if (key == Qt::Key_Up) {
    // For the first section this is row -1, an invalid index, so there is no previous group and
    // the current row stays.
    const QModelIndex previous = m_model->index(current.row() - 1, 0);
    auto *previousGroup =
        previous.isValid() ? qvariant_cast<ExpandableGroup *>(previous.data(groupObjectRole)) : nullptr;
    // Going up into an open section lands on its last tile, row 4 of 5, mirroring how Down leaves
    // from there.
    if (previousGroup && previousGroup->isExpanded())
      moveTo(m_model->index(m_model->rowCount(previous) - 1, 0, previous));
    else
      moveBy(current, -1);
  } else if (expanded) {
    moveTo(m_model->index(0, 0, current));
  } else {
    moveBy(current, 1);
  }
}

void ThumbnailCategoryView::showEvent(QShowEvent *event) {
  QScrollArea::showEvent(event);
  // Sent after the scroll area has done its own show handling.
  emit shown();
}
