/*
 * Collects usage events from the preset and looks widgets and passes them to a metrics store,
 * beside which an exporter is set up. startUsage has to run before any event arrives, since it
 * creates the store the other methods write to without testing it.
 */
#include "app/mainwindow/mainwindow.h"

#include <QDir>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "environment/environment.h"
#include "presets/presetusagesummary.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"

void MainWindow::startUsage() {
  connect(m_ui->presetWidget, &PresetWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
  connect(m_ui->looksViewWidget, &LooksViewWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
  connect(m_ui->looksWidget, &LooksWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
  connect(m_ui->presetWidget, &PresetWidget::appNumEventGenerated, this, &MainWindow::appNumEventTriggered);
  connect(m_ui->presetWidget, &PresetWidget::appTxtEventGenerated, this, &MainWindow::appTxtEventTriggered);
  // The exporter writes into the usage-export folder, so that folder is the one made here.
  QDir().mkpath(Environment::appTrackFolder());
  // The store's metrics.db lies in this folder, so the folder is made before the store starts.
  QDir().mkpath(Environment::appDataLocation());
  QString productName = QCoreApplication::applicationName();
  if (Environment::appIdString() == QLatin1String("Vantelo Tessara v3")) {
    productName = QStringLiteral("Vantelo Tessara");
    // Under this id the standalone program reports the bare name, and the other one adds " LR".
    // With any other id the application name is used unchanged.
    if (!m_startupOptions->standaloneUi)
      productName += QStringLiteral(" LR");
  }
  m_usageExporter = new UsageExporter(Environment::appTrackFolder().toStdString(), productName.toStdString(),
                                      QCoreApplication::applicationVersion().toStdString(), "v3");
  m_usageStore = new MVApp((Environment::appDataLocation() + QStringLiteral("/metrics.db")).toStdString());
  m_usageStore->Start();
}

void MainWindow::appEventTriggered(std::string category, std::string name) {
  m_usageStore->EventTrack(category, name);
}

// The type of the last argument picks the EventTrack overload, so numbers and texts keep separate
// methods.
void MainWindow::appNumEventTriggered(std::string category, std::string name, double value) {
  m_usageStore->EventTrack(category, name, value);
}

void MainWindow::appTxtEventTriggered(std::string category, std::string name, std::string text) {
  m_usageStore->EventTrack(category, name, text);
}

void MainWindow::appTxtEventTriggeredImageSaved(QSharedPointer<Preset> preset, bool cropOn) {
  // A null preset has nothing to summarise, and no event is recorded for that save.
  if (preset)
    m_usageStore->EventTrack("export", "image_saved", presetUsageSummary(preset, cropOn));
}
