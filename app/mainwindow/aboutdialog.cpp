#include "app/mainwindow/aboutdialog.h"

#include "app/mainwindow/ui_aboutdialog.h"

AboutDialog::AboutDialog(const QString &applicationName, const QString &version, QWidget *parent)
    : QDialog(parent), m_ui(new Ui_AboutDialog) {
  m_ui->setupUi(this);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(tr("About ") + applicationName);
  m_ui->labelTitle->setText(applicationName);
  //: The caption before the version number.
  m_ui->labelVersion->setText(tr("Version ") + version);
  setModal(true);
  setFixedSize(700, 500);
}

AboutDialog::~AboutDialog() {
  delete m_ui;
}
