/*
 * Finds the look files on disk and hands them to the panels that offer them. The shipped catalogue
 * is installed first, then five folders are scanned into groups that belong to the window. The sky
 * and foliage groups go to two widgets each, so both work on the same LookGroup objects.
 */
#include "app/mainwindow/mainwindow.h"

#include "app/mainwindow/ui_mainwindow.h"
#include "browsers/looks/looksmodel.h"
#include "environment/environment.h"
#include "looks/lookcatalogueinstaller.h"
#include "looks/lookfolderscanner.h"
#include "looks/lookgroup.h"

namespace {

// The groups of one look folder, owned by the window from here on.
QList<LookGroup *> scanLooks(const QString &root, const QString &prefix, QObject *owner) {
  // The scanner is gone on return, so the groups are given a parent that outlives it.
  LookFolderScanner scanner(root);
  scanner.scan(prefix);
  const QList<LookGroup *> groups = scanner.looks();
  for (LookGroup *group : groups) {
    group->setParent(owner);
    group->setOwnsLooks(true);
  }
  return groups;
}

} // namespace

void MainWindow::scanLookFolders() {
  const QString looks = Environment::looksFolder();
  const QString plugins = Environment::pluginFolder();
  // Runs before the scans, so that looks it places in a scanned folder are found in the same pass.
  LookCatalogueInstaller::install(LookCatalogueInstaller::shippedCatalogueFolder(),
                                  LookCatalogueInstaller::installedCatalogueFolder());
  const QList<LookGroup *> input = scanLooks(looks + QStringLiteral("/Input"), QString(), this);
  const QList<LookGroup *> output = scanLooks(looks + QStringLiteral("/Output"), QString(), this);
  const QList<LookGroup *> sky = scanLooks(plugins + QStringLiteral("/lut/sky"), QString(), this);
  const QList<LookGroup *> green =
      scanLooks(plugins + QStringLiteral("/lut/foliage/green"), QStringLiteral("foliage/"), this);
  const QList<LookGroup *> brown =
      scanLooks(plugins + QStringLiteral("/lut/foliage/brown"), QStringLiteral("foliage/"), this);
  m_ui->preprocessWidget->setLutGroups(input);
  m_ui->looksViewWidget->setLookGroups(output);
  // This widget shares the view's model instead of receiving groups; the model is fetched after
  // the view has its groups.
  m_ui->looksWidget->setLooksModel(m_ui->looksViewWidget->looksModel());
  m_ui->colorWidget->setSkyLookGroups(sky);
  m_ui->colorWidget->setFoliageLookGroups(green, brown);
  m_ui->graduatedFilterWidget->setSkyLookGroups(sky);
  m_ui->graduatedFilterWidget->setFoliageLookGroups(green, brown);
}
