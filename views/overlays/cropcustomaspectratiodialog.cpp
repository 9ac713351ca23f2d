/*
 * Enables OK when both fields hold accepted numbers and their quotient lies within the limits. An
 * edit of either field runs updateOkButton(), which asks isInputValid(), which checks the two
 * texts against one shared validator and then the result of ratio(). Nothing is stored: ratio()
 * parses the fields afresh at each call.
 */
#include "views/overlays/cropcustomaspectratiodialog.h"

#include <limits>

#include <QDoubleValidator>
#include <QPushButton>

#include "ui_cropcustomaspectratiodialog.h"

namespace {

constexpr double kMinRatio = 0.01;
constexpr double kMaxRatio = 999.9;

} // namespace

CropCustomAspectRatioDialog::CropCustomAspectRatioDialog(QWidget *parent)
    : QDialog(parent), m_ui(new Ui::CropCustomAspectRatioDialog),
      m_validator(new QDoubleValidator(1e-5, std::numeric_limits<double>::infinity(), 5, this)) {
  m_ui->setupUi(this);
  // No textChanged has reached the slot yet, so the button would otherwise keep the form's state
  // until the first edit.
  okButton()->setEnabled(false);
  m_ui->aspectRatioWidthLineEdit->setValidator(m_validator);
  m_ui->aspectRatioHeightLineEdit->setValidator(m_validator);
  connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_ui->aspectRatioWidthLineEdit, &QLineEdit::textChanged, this,
          &CropCustomAspectRatioDialog::updateOkButton);
  connect(m_ui->aspectRatioHeightLineEdit, &QLineEdit::textChanged, this,
          &CropCustomAspectRatioDialog::updateOkButton);
}

CropCustomAspectRatioDialog::~CropCustomAspectRatioDialog() {
  // The form object is no QObject child and must be deleted by hand; the validator has the dialog
  // as its parent and goes with it.
  delete m_ui;
}

QPushButton *CropCustomAspectRatioDialog::okButton() const {
  return m_ui->buttonBox->button(QDialogButtonBox::Ok);
}

void CropCustomAspectRatioDialog::updateOkButton() {
  okButton()->setEnabled(isInputValid());
}

bool CropCustomAspectRatioDialog::isInputValid() const {
  for (const QLineEdit *edit : {m_ui->aspectRatioWidthLineEdit, m_ui->aspectRatioHeightLineEdit}) {
    // validate() takes a modifiable string reference, hence the local copy.
    QString text = edit->text();
    int position = 0;
    if (m_validator->validate(text, position) != QValidator::Acceptable)
      return false;
  }
  // The texts must be checked first, because ratio() gives 1.0 for unreadable input and that lies
  // within the limits. Two accepted numbers can still fail here: 1 and 1000 give 0.001, below
  // 0.01.
  const double value = ratio();
  return value >= kMinRatio && value <= kMaxRatio;
}

double CropCustomAspectRatioDialog::ratio() const {
  // The validator accepted the texts in its own locale; reading them in another would fail and give 1.
  const QLocale locale = m_validator->locale();
  bool widthOk = false;
  bool heightOk = false;
  const double width = locale.toDouble(m_ui->aspectRatioWidthLineEdit->text(), &widthOk);
  const double height = locale.toDouble(m_ui->aspectRatioHeightLineEdit->text(), &heightOk);
  if (!widthOk || !heightOk || height == 0.0)
    return 1.0;
  return width / height;
}
