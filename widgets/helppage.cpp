/*
 * Builds the address of a help page from the settings or the install folder, and opens pages
 * through the desktop after checking their scheme.
 */
#include "widgets/helppage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSettings>
#include <QtDebug>

QUrl helpPageUrl(const QString &group) {
  const QString page = QStringLiteral("v3-help-%1.html").arg(group);
  const QString base = QSettings().value(QStringLiteral("sHelpBaseUrl")).toString().trimmed();
  if (base.isEmpty())
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/help/") + page);
  QString address = base;
  // Trailing slashes go first, so that a base ending in two of them still joins the path with
  // exactly one.
  while (address.endsWith(QLatin1Char('/')))
    address.chop(1);
  return QUrl(address + QStringLiteral("/assets/redirect/") + page);
}

bool openHelpPage(const QUrl &url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("file"))) {
    qWarning().noquote() << "Help page refused, only https and file pages are opened:" << url.toString();
    return false;
  }
  // False here means the desktop could not open the page.
  return QDesktopServices::openUrl(url);
}
