#include "save/savefilecollisiondialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "save/dialogstyle.h"
#include "save/ui_savefilecollisiondialog.h"

SaveFileCollisionDialog::SaveFileCollisionDialog(const QString &path, QWidget *parent, TakenCheck isTaken)
    : QDialog(parent), m_path(path), m_isTaken(std::move(isTaken)),
      m_ui(std::make_unique<Ui::SaveFileCollisionDialog>()) {
  if (!m_isTaken)
    m_isTaken = [](const QString &candidate) { return QFileInfo::exists(candidate); };
  m_ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  m_ui->conflictingFileErrorMessage->hide();

  const QFileInfo info(path);
  const QString stem = info.completeBaseName() + QStringLiteral("-%1");
  const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("%1/%2.%3").arg(folder, stem.arg(n), info.suffix());
    if (!m_isTaken(candidate)) {
      m_ui->newNameLineEdit->setText(stem.arg(n));
      break;
    }
  }
  m_ui->conflictingFileName->setText(info.fileName());

  connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { done(CancelResult); });
  connect(m_ui->keepBothButton, &QPushButton::clicked, this, [this] { done(KeepBothResult); });
  connect(m_ui->replaceExistingButton, &QPushButton::clicked, this, [this] { done(OverwriteResult); });
  connect(m_ui->changeNameButton, &QPushButton::clicked, this, &SaveFileCollisionDialog::changeName);
  // Without a name the file would be hidden, named only by its suffix.
  connect(m_ui->newNameLineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    m_ui->changeNameButton->setEnabled(!text.isEmpty());
    m_ui->conflictingFileErrorMessage->hide();
  });
  m_ui->changeNameButton->setEnabled(!m_ui->newNameLineEdit->text().isEmpty());

  applyDialogStyle(this);
  // The sheet's least button width becomes each button's minimum, to which a narrow dialog shrinks the row
  // even where a caption needs more ("Überschreiben"): no button is made narrower than its caption.
  for (QPushButton *button : findChildren<QPushButton *>())
    button->setMinimumWidth(qMax(button->minimumWidth(), button->sizeHint().width()));
  fitTexts();
  m_ui->newNameLineEdit->setValidator(new QRegularExpressionValidator(fileNamePattern(), this));
}

SaveFileCollisionDialog::~SaveFileCollisionDialog() = default;

void SaveFileCollisionDialog::fitTexts() {
  // The wrapped texts need more height at the form's width than its fixed size leaves.
  layout()->activate();
  const int height =
      layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
  resize(width(), qMax(this->height(), height));
}

void SaveFileCollisionDialog::changeName() {
  const QString name = m_ui->newNameLineEdit->text();
  // The new name stays one file name in the colliding file's folder.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
    return;
  const QFileInfo info(m_path);
  const QString newPath = QStringLiteral("%1/%2.%3").arg(info.absolutePath(), name, info.suffix());
  if (m_isTaken(newPath)) {
    m_ui->conflictingFileErrorMessage->show();
    fitTexts();
    return;
  }
  emit requestChangeName(newPath);
  done(ChangeNameResult);
}
