#include "hostedition/scriptedapply.h"

#include <QApplication>
#include <QMessageBox>

#include "hostedition/lrmainwindow.h"

ScriptedApply::ScriptedApply() {
  connect(&m_timer, &QTimer::timeout, this, &ScriptedApply::step);
  m_timer.start(50);
}

bool ScriptedApply::wanted() {
  return qEnvironmentVariableIsSet("VANTELO_HOST_SCRIPTED_APPLY");
}

void ScriptedApply::step() {
  if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
    box->done(QMessageBox::Ok);
    return;
  }
  if (m_applied || m_window == nullptr || !m_window->isVisible() || !m_window->currentPhotoSettled())
    return;
  m_applied = true;
  // From the event loop, as a click would: the apply runs its own loops.
  QTimer::singleShot(0, m_window, &LRMainWindow::slotApplyActivated);
}
