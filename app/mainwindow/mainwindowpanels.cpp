/*
 * Wires the strength controls, the looks controls and the parameter panels to the window through
 * signals and slots. Strength edits from the floating widget and the strength widget both end in
 * on_uberChanged, while looks strength travels both ways between the floating widget and the looks
 * widget. connectPanels finds its panels by walking the window's child widgets, so the form has to
 * be built first, and a second call would append and connect them all again.
 */
#include "app/mainwindow/mainwindow.h"

#include <QSettings>

#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
#include "model/qvtlparams.h"
#include "panels/strength/floatingwidget.h"
#include "widgets/vtlparamsfill.h"

void MainWindow::connectStrengthControls() {
  connect(m_floatingWidget, &FloatingWidget::uberChanged, this, &MainWindow::on_uberChanged);
  connect(m_ui->strengthWidget, &StrengthWidget::valueChanged, this, &MainWindow::on_uberChanged);
  // A reset sets the current image straight to 100, the value the controls also start from, and
  // does nothing to any image when none is open.
  connect(m_ui->strengthWidget, &StrengthWidget::strengthReset, this, [this] {
    if (const SharedVtlImage image = m_openFileManager->currentImage())
      image->setUberValue(100, NEW_STEP, false);
  });
  setStrengthControls(100);
  m_floatingWidget->setLooksDefaultStrength(defaultParams().iOutLUTstrength);
  connect(m_floatingWidget, &FloatingWidget::looksChanged, m_ui->looksWidget, &LooksWidget::setStrength);
}

void MainWindow::connectPanels() {
  scanLookFolders();
  connect(m_ui->looksViewWidget, &LooksViewWidget::strengthChanged, m_ui->looksWidget,
          &LooksWidget::setStrength);
  connect(m_ui->looksWidget, &LooksWidget::changed, this,
          [this] { m_floatingWidget->setLooksStrength(m_ui->looksWidget->strength()); });
  // Every part of the form that takes parameters, and every panel that folds with the window's automatic
  // collapse, says so itself; the window keeps no list of them.
  for (QWidget *part : findChildren<QWidget *>()) {
    if (auto *fill = dynamic_cast<VTLParamsFill *>(part)) {
      m_paramsPanels.append(fill);
      // The signal is looked up by its text at run time because the panels share no class that
      // declares it. A part without changed(bool) still joins m_paramsPanels but gets no
      // connection here.
      if (part->metaObject()->indexOfSignal("changed(bool)") >= 0)
        connect(part, SIGNAL(changed(bool)), this, SLOT(panelSettingsChanged(bool)));
    }
    auto *panel = qobject_cast<GenericToolWidget *>(part);
    if (panel != nullptr && panel->followsAutoCollapse())
      connect(m_ui->autoCollapseButton, &QAbstractButton::toggled, panel, &GenericToolWidget::setAutoCollapse);
  }
  connect(m_ui->RawAdjustmentsWidget, &RAWAdjustmentsWidget::changed, this, &MainWindow::rawSettingsChanged);
  connect(m_ui->RawAdjustmentsWidget, &RAWAdjustmentsWidget::requestEditor, this,
          &MainWindow::onRawEditorRequested);
  connect(m_ui->cancelButton, &QPushButton::clicked, this, &MainWindow::mainCancelClicked);
  connect(m_ui->applyButton, &QPushButton::clicked, this, &MainWindow::mainApplyClicked);
  connect(m_ui->autoCollapseButton, &QRadioButton::toggled, this,
          [](bool on) { QSettings().setValue(QStringLiteral("AutoCollapse"), on); });
}
