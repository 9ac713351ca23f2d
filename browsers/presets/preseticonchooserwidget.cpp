#include "browsers/presets/preseticonchooserwidget.h"

#include <QDir>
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
}

PresetIconChooserWidget::~PresetIconChooserWidget() = default;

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
