#pragma once

#include <QDialog>
#include <QString>

class Ui_AboutDialog;

// The modal about box: product icon, name, version, tagline and the credit line with its logo.
class AboutDialog : public QDialog {
  Q_OBJECT

public:
  AboutDialog(const QString &applicationName, const QString &version, QWidget *parent = nullptr);
  ~AboutDialog() override;

private:
  Ui_AboutDialog *m_ui = nullptr;
};
