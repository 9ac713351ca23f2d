#pragma once

#include <QDialog>

class QDoubleValidator;
class QPushButton;

namespace Ui {
class CropCustomAspectRatioDialog;
}

// The small dialog in which the user types a custom crop ratio as a width and a height; OK only for a
// ratio from 0.01 to 999.9. Numbers are read in the validator's locale, so "1,5" counts in German.
class CropCustomAspectRatioDialog : public QDialog {
  Q_OBJECT

public:
  explicit CropCustomAspectRatioDialog(QWidget *parent = nullptr);
  ~CropCustomAspectRatioDialog() override;

  bool isInputValid() const;
  // Width / height; 1.0 when either field holds no number.
  double ratio() const;

  QPushButton *okButton() const;

private slots:
  void updateOkButton();

private:
  Ui::CropCustomAspectRatioDialog *m_ui;
  QDoubleValidator *m_validator;
};
