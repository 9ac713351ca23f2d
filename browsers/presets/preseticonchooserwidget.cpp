#include "browsers/presets/preseticonchooserwidget.h"

#include <QDir>
#include <QEvent>
#include <QListView>
#include <QStandardItemModel>

#include "browsers/presets/preseticonchooserdelegate.h"
#include "browsers/presets/presetviewresources.h"
#include "presets/presetsvgicon.h"
#include "presets/presettexticon.h"
#include "ui_preseticonchooserwidget.h"

const char *const PresetIconChooserWidget::iconFolder = ":/Style/preset_icons";

namespace {

constexpr int entrySide = 36;

} // namespace

PresetIconChooserWidget::PresetIconChooserWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::PresetIconChooserWidget), m_model(new QStandardItemModel(0, 1, this)),
      m_delegate(new PresetIconChooserDelegate(this)) {
  initPresetViewResources();
  m_ui->setupUi(this);
  m_ui->iconList->setItemDelegate(m_delegate);

  auto *initials = new QStandardItem;
  // "ABC" in the initials' type is 30 pixels wide: the picture takes the width of a preset's own initials
  // (32), within the entry's 36, so that no letter loses an edge.
  initials->setData(PresetTextIcon(QStringLiteral("A B C"), QSize(32, 26)).icon(), Qt::DecorationRole);
  initials->setSizeHint(QSize(entrySide, entrySide));
  initials->setEditable(false);
  m_model->appendRow(initials);

  const QString folder = QString::fromLatin1(iconFolder);
  for (const QString &file : QDir(folder).entryList()) {
    const QString path = folder + QLatin1Char('/') + file;
    auto *item = new QStandardItem;
    item->setData(PresetSvgIcon::fromFile(path, QSize(entrySide, entrySide)).icon(), Qt::DecorationRole);
    item->setData(path, Qt::UserRole);
    item->setSizeHint(QSize(entrySide, entrySide));
    item->setEditable(false);
    m_model->appendRow(item);
  }

  m_ui->iconList->setIconSize(QSize(26, 26));
  m_ui->iconList->setModel(m_model);
  m_ui->iconList->setCurrentIndex(m_model->index(0, 0));
  m_ui->iconList->viewport()->installEventFilter(this);
}

PresetIconChooserWidget::~PresetIconChooserWidget() = default;

bool PresetIconChooserWidget::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_ui->iconList->viewport() && event->type() == QEvent::Resize)
    fitWholeEntries();
  return QWidget::eventFilter(watched, event);
}

// The strip takes its dialog's width: the entries share it, so that the strip opens on whole icons, the
// next one starting past its edge, instead of ending on a cut one.
void PresetIconChooserWidget::fitWholeEntries() {
  QListView *list = m_ui->iconList;
  const int width = list->viewport()->width();
  const int icon = list->iconSize().width();
  for (int entries = width / entrySide; entries > 0; --entries) {
    // The least cell that puts the next icon past the edge, and whether the last whole icon still ends
    // inside it.
    const int cell = (2 * width + icon + 2 * entries) / (2 * entries + 1);
    if (cell >= entrySide && cell * (2 * entries - 1) <= 2 * width - icon) {
      if (list->gridSize().width() != cell)
        list->setGridSize(QSize(cell, entrySide));
      return;
    }
  }
}

QListView *PresetIconChooserWidget::iconList() const {
  return m_ui->iconList;
}

QString PresetIconChooserWidget::selectedIcon() const {
  const QModelIndex current = m_ui->iconList->currentIndex();
  return current.isValid() ? current.data(Qt::UserRole).toString() : QString();
}

void PresetIconChooserWidget::setSelectedIcon(const QString &path) {
  for (int row = 0; row < m_model->rowCount(); ++row) {
    const QModelIndex index = m_model->index(row, 0);
    if (index.data(Qt::UserRole).toString() == path) {
      m_ui->iconList->setCurrentIndex(index);
      m_ui->iconList->scrollTo(index);
      return;
    }
  }
}
