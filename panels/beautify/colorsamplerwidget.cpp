/*
 * Shows a current colour on a button and a palette that folds out beneath it. setColors builds the
 * palette's model, from which the delegate paints and the row methods read their colours. A click
 * on a swatch is the one path that emits currentColorChanged; setCurrentColor and setCurrentRow
 * update the display silently, so an owner can load values without an echo.
 */
#include "panels/beautify/colorsamplerwidget.h"

#include <QBrush>
#include <QEvent>
#include <QKeyEvent>
#include <QStandardItemModel>

#include "panels/beautify/colorsamplerdelegate.h"
#include "ui_colorsamplerwidget.h"

ColorSamplerWidget::ColorSamplerWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::ColorSamplerWidget) {
  m_ui->setupUi(this);
  m_ui->showButton->setArrowType(Qt::LeftArrow);
  m_ui->colorList->hide();
  // The view does not take ownership of a delegate, so the list is made its parent.
  m_ui->colorList->setItemDelegate(new ColorSamplerDelegate(m_ui->colorList));
  m_ui->colorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(m_ui->colorList, &QListView::clicked, this, &ColorSamplerWidget::swatchClicked);
  connect(m_ui->showButton, &QToolButton::clicked, this, [this](bool checked) { setListShown(checked); });
  m_ui->colorList->installEventFilter(this);
}

void ColorSamplerWidget::setListShown(bool shown) {
  m_ui->showButton->setChecked(shown);
  m_ui->colorList->setVisible(shown);
  m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::LeftArrow);
  // The open list holds the keyboard, so that Esc folds it before it reaches the window.
  if (shown)
    m_ui->colorList->setFocus(Qt::OtherFocusReason);
}

bool ColorSamplerWidget::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_ui->colorList && m_ui->colorList->isVisible() &&
      (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    // The override claims the key from the window's cancel; the press then folds the list.
    event->accept();
    // Both events are consumed, but only the press folds the list: folding on the override would
    // hide it before the press arrives.
    if (event->type() == QEvent::KeyPress)
      setListShown(false);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

ColorSamplerWidget::~ColorSamplerWidget() {
  delete m_ui;
}

int ColorSamplerWidget::currentRow() const {
  const QModelIndex current = m_ui->colorList->currentIndex();
  // -1 also stands for a colour set by value, which belongs to no row.
  return current.isValid() ? current.row() : -1;
}

QPushButton *ColorSamplerWidget::currentColorLabel() const {
  return m_ui->currentColorLabel;
}

QToolButton *ColorSamplerWidget::showButton() const {
  return m_ui->showButton;
}

QListView *ColorSamplerWidget::colorList() const {
  return m_ui->colorList;
}

void ColorSamplerWidget::setColors(const QList<QColor> &colors, const QStringList &names) {
  auto *model = new QStandardItemModel(this);
  for (int i = 0; i < colors.size(); ++i) {
    auto *item = new QStandardItem;
    item->setData(QBrush(colors.at(i)), Qt::BackgroundRole);
    // The names may be fewer than the colours; the remaining swatches get an empty text.
    item->setData(i < names.size() ? names.at(i) : QString(), Qt::DisplayRole);
    item->setData(QSize(38, 38), Qt::SizeHintRole);
    model->appendRow(item);
  }
  QAbstractItemModel *previous = m_ui->colorList->model();
  m_ui->colorList->setModel(model);
  // A view does not delete the model it gives up. Only a model made here, known by its parent, is
  // deleted, and only once the list has let go of it.
  if (previous != nullptr && previous->parent() == this)
    delete previous;
  m_colors = colors;
  m_names = names;
}

void ColorSamplerWidget::swatchClicked(const QModelIndex &index) {
  const QColor color = index.data(Qt::BackgroundRole).value<QBrush>().color();
  showColor(color);
  // Stored before the signal, so that a listener passing the same colour back to setCurrentColor
  // returns early there and keeps the row.
  m_currentColor = color;
  emit currentColorChanged(color);
  setCurrentRow(index.row());
}

void ColorSamplerWidget::setCurrentColor(const QColor &color) {
  // Compared by value, so that a colour built from hue and saturation equals its RGB twin.
  if (color.isValid() == m_currentColor.isValid() && color.rgba() == m_currentColor.rgba())
    return;
  // The colour may not be in the palette, so no row stays current, even if a swatch happens to
  // match.
  m_ui->colorList->setCurrentIndex(QModelIndex());
  showColor(color);
  m_currentColor = color;
}

void ColorSamplerWidget::setCurrentRow(int index) {
  QAbstractItemModel *model = m_ui->colorList->model();
  // A row out of range, such as -1, gives an invalid index: the list then has no current row and
  // the colour becomes black.
  const QModelIndex item = model != nullptr ? model->index(index, 0) : QModelIndex();
  m_ui->colorList->setCurrentIndex(item);
  const QColor color =
      item.isValid() ? item.data(Qt::BackgroundRole).value<QBrush>().color() : QColor(Qt::black);
  showColor(color);
  m_currentColor = color;
}

void ColorSamplerWidget::showColor(const QColor &color) {
  // Alpha is left out, so a translucent colour shows as opaque while m_currentColor keeps its
  // alpha.
  m_ui->currentColorLabel->setStyleSheet(
      QStringLiteral("background-color: rgb(%1, %2, %3); border-radius:4px")
          .arg(color.red())
          .arg(color.green())
          .arg(color.blue()));
  m_ui->currentColorLabel->update();
  m_ui->showButton->update();
}
