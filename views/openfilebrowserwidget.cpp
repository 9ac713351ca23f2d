/*
 * Keeps a combo box of file names and a counter label in step with its own copy of the open paths.
 * Choices in the box and clicks on the page buttons go out as signals; the widget opens and closes
 * nothing itself.
 */
#include "views/openfilebrowserwidget.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>

#include "ui_openfilebrowserwidget.h"

OpenFileBrowserWidget::OpenFileBrowserWidget(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OpenFileBrowserWidget>()) {
  m_ui->setupUi(this);
  connect(m_ui->filenameComboBox, QOverload<int>::of(&QComboBox::activated), this,
          &OpenFileBrowserWidget::filenameComboBoxChanged);
  // Unlike activated, this also fires when code changes the index, so setCurrentFileIndex sends a
  // request for the index it was just given.
  connect(m_ui->filenameComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &OpenFileBrowserWidget::requestSetCurrentFileIndex);
  connect(m_ui->nextButton, &QPushButton::clicked, this, &OpenFileBrowserWidget::requestNextPage);
  connect(m_ui->previousButton, &QPushButton::clicked, this, &OpenFileBrowserWidget::requestPreviousPage);
}

OpenFileBrowserWidget::~OpenFileBrowserWidget() = default;

void OpenFileBrowserWidget::addEntry(const QString &path) {
  QComboBox *list = m_ui->filenameComboBox;
  list->addItem(QFileInfo(path).fileName());
  // The box shows bare names; the full path in the tooltip tells apart files of the same name from
  // different folders.
  list->setItemData(list->count() - 1, path, Qt::ToolTipRole);
}

void OpenFileBrowserWidget::showCounter(int index) {
  m_ui->fileslabel->setText(tr("%1 of %2").arg(index + 1).arg(m_openFiles.size()));
}

void OpenFileBrowserWidget::setOpenFiles(QStringList openFiles, bool bAppend) {
  // Rebuilding the list is no choice of the user's: it sends no request.
  const QSignalBlocker ownSignals(this);
  QComboBox *list = m_ui->filenameComboBox;
  QString current;
  if (bAppend) {
    m_openFiles.append(openFiles);
  } else {
    // Read before m_openFiles is replaced and the box cleared, since both are needed to find the
    // chosen path.
    const int row = list->currentIndex();
    if (row >= 0 && row < m_openFiles.size())
      current = m_openFiles.at(row);
    m_openFiles = openFiles;
    list->clear();
  }
  for (const QString &path : openFiles)
    addEntry(path);
  // Photos closed around the current one leave it current without a new index: its entry stays chosen.
  const int kept = current.isEmpty() ? -1 : m_openFiles.indexOf(current);
  // When the chosen path is gone, the refilled box stays on its first entry until
  // setCurrentFileIndex is called.
  if (kept >= 0) {
    list->setCurrentIndex(kept);
    list->setToolTip(current);
  }
  if (m_openFiles.isEmpty())
    m_ui->fileslabel->clear();
  else
    showCounter(list->currentIndex());
}

void OpenFileBrowserWidget::setCurrentFileIndex(int index) {
  if (index < 0 || index >= m_openFiles.size())
    return;
  m_ui->filenameComboBox->setCurrentIndex(index);
  m_ui->filenameComboBox->setToolTip(m_openFiles.at(index));
  showCounter(index);
}
