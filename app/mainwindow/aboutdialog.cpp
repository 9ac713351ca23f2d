#include "app/mainwindow/aboutdialog.h"

#include <QIcon>

#include "app/mainwindow/ui_aboutdialog.h"

AboutDialog::AboutDialog(const QString &applicationName, const QString &version, QWidget *parent)
    : QDialog(parent), m_ui(new Ui_AboutDialog) {
  m_ui->setupUi(this);
  // As icons, the pictures come at the screen's pixel ratio, from their "@2x" copies where it is higher.
  m_ui->label_3->setPixmap(QIcon(QStringLiteral(":/images/vtl-icon.png")).pixmap(QSize(128, 128)));
  m_ui->label_2->setPixmap(QIcon(QStringLiteral(":/images/partner-logo.png")).pixmap(QSize(200, 44)));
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
