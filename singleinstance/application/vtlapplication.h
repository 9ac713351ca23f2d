#pragma once

#include <QString>

#include "singleinstance/application/singleapplication.h"

// The programs' application object: secondaries allowed, one primary per user, 1000 ms time-out;
// the desktop's request to open a file comes out as requestOpenFile.
class VTLApplication : public SingleApplication {
  Q_OBJECT

public:
  VTLApplication(int &argc, char **argv);

  bool event(QEvent *event) override;

signals:
  void requestOpenFile(const QString &fileName);
};
