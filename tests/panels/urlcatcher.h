#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's URL handler: keeps what it is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT

public:
  QList<QUrl> urls;

public slots:
  void openUrl(const QUrl &url) { urls.append(url); }
};
