/*
 * Carries values between the controls of a face panel and parameter block 0. Edits leave through
 * the changed signal, after which fillParams can write the controls into the block; loadParams
 * goes the other way with that signal held back. The binding table is handled first in both
 * directions, then the derived panel's own part. setupHeader must run before the panel can
 * collapse itself or report edits.
 */
#include "panels/beautify/beautypanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>

#include "model/qvtlparams.h"
#include "panels/beautify/beautifyresources.h"
#include "panels/beautify/panelnotices.h"
#include "platform/params/vtlparams.h"

BeautyPanel::BeautyPanel(QWidget *parent) : GenericToolWidget(parent) {
  // The base constructor runs before the derived one, so the pictures are registered before the
  // panel's form is built.
  ensureBeautifyResources();
}

void BeautyPanel::setupHeader(QAbstractButton *groupSwitch, QToolButton *showButton, QAbstractButton *helpButton,
                              const QString &expandKey, Qt::Key shortcut,
                              const QString &helpPage) {
  setGroupSwitch(groupSwitch);
  setFollowsAutoCollapse(true);
  m_showButton = showButton;
  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(shortcut));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(expandKey, m_expandAction, showButton);
  connect(groupSwitch, &QAbstractButton::toggled, this,
          [helpButton](bool on) { showHelpIcon(helpButton, on); });
  m_bindings.noticeChanges(this, sliderCommits(), [this](bool moving) { emit changed(moving); });
  connect(helpButton, &QAbstractButton::clicked, this, [helpPage] { openHelpPage(helpPageUrl(helpPage)); });
}

void BeautyPanel::fillParams(QVTLParams *params) {
  if (params == nullptr || params->count() == 0)
    return;
  VTLParams &block = params->block(0);
  m_bindings.fill(block);
  fillRest(block);
}

void BeautyPanel::loadParams(const QVTLParams *params) {
  // Before the signals are blocked: a waiting step is committed first.
  const ControlsUpdate update(sliderCommits());
  if (update.superseded())
    return;
  // Only the panel's own signals are blocked. The controls still send theirs, so the help icon
  // follows a group switch set during loading.
  const bool wasBlocked = blockSignals(true);
  if (params != nullptr && params->count() > 0) {
    const VTLParams &block = params->block(0);
    m_bindings.load(block);
    loadRest(block);
  }
  // Puts back the earlier state, so that a caller's own block stays in force.
  blockSignals(wasBlocked);
}

void BeautyPanel::applyAutoCollapse() {
  // The arrow button drives the expand action, so a collapse made here is also stored under the
  // panel's expand key.
  if (m_autoCollapse && m_showButton != nullptr && groupSwitch() != nullptr)
    m_showButton->setChecked(groupSwitch()->isChecked());
}
