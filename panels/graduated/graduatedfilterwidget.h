#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "panels/base/fieldbindings.h"
#include "panels/base/generictoolwidget.h"
#include "presets/gradfilterpresets.h"
#include "views/imagearea.h"
#include "widgets/vtlparamsfill.h"

class GlobalOperationsManager;
class LookGroup;
class QComboBox;
class QVTLParams;
class SeparatorFixComboBoxDelegate;
struct LayerMask;
struct VTLParams;

namespace Ui {
class GraduatedFilterWidget;
}

// The two regional layers of a photo: layer 1 inside a radial mask or above a linear one, layer 2
// outside or below. Each side has ten finishing adjustments and a sky and foliage look; the mask
// geometry is shared. The panel edits a working copy of the whole set, so that switching or swapping
// sides and applying a built-in filter need no round trip through the photo.
class GraduatedFilterWidget : public GenericToolWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit GraduatedFilterWidget(QWidget *parent = nullptr);
  ~GraduatedFilterWidget() override;

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;
  Scope paramsScope() const override { return Scope::AllLayers; }
  void applyAutoCollapse() override;

  // Handed to the centre picker, which pushes its own apply/cancel handler while picking.
  void setGlobalOperationsManager(GlobalOperationsManager *manager);
  GlobalOperationsManager *globalOperationsManager() const { return m_operations; }
  void setSkyLookGroups(const QList<LookGroup *> &groups);
  void setFoliageLookGroups(const QList<LookGroup *> &green, const QList<LookGroup *> &brown);
  QList<LookGroup *> skyLookGroups() const { return m_skyGroups; }
  QList<LookGroup *> greenFoliageLookGroups() const { return m_greenGroups; }
  QList<LookGroup *> brownFoliageLookGroups() const { return m_brownGroups; }
  ImageArea *activeImageArea() const { return m_activeArea; }

  // The side whose adjustments the controls show: 1 inside or top, 2 outside or bottom.
  int currentLayer() const { return m_currentLayer; }
  const QVTLParams &workingParams() const { return *m_params; }

public slots:
  void activeImageAreaChanged(int idxOnPage, ImageArea *newArea, ImageArea *oldArea = nullptr);

signals:
  void changed(bool moving);
  // Around drags of the shape, size, feather and rotation sliders, so that the mask shows meanwhile.
  void maskChanging();
  void maskChangeFinished();

private slots:
  void on_graduatedFilterRadioButton_toggled(bool checked);
  void on_helpButton_clicked();
  void on_radialGradientButton_clicked();
  void on_linearGradientButton_clicked();
  void on_insideButton_clicked();
  void on_outsideButton_clicked();
  void on_invertButton_clicked();
  void on_presetComboBox_activated(const QString &presetName);

private:
  void bindLayerFields();
  void connectControls();
  void setDefaultValues();
  void fillPresetComboBox();
  void onControlChanged(bool moving, const QObject *source = nullptr);
  // The group switches follow the panel's switch and the layer's looks.
  static void setLayerGroups(VTLParams &block, bool on);
  void writeLayerMask(LayerMask &mask, int layer) const;
  void refreshControls();
  void loadMaskControls(const LayerMask &mask);
  void selectMatchingPreset();
  void showLooks(const VTLParams &block);

  Ui::GraduatedFilterWidget *m_ui;
  QVTLParams *m_params;
  int m_currentLayer = 2;
  QList<GradFilterPreset> m_presets;
  SeparatorFixComboBoxDelegate *m_presetDelegate = nullptr;
  GlobalOperationsManager *m_operations = nullptr;
  // Guarded: page rebuilds delete image areas.
  QPointer<ImageArea> m_activeArea;
  QList<LookGroup *> m_skyGroups;
  QList<LookGroup *> m_greenGroups;
  QList<LookGroup *> m_brownGroups;
  // The fields of each side's block.
  FieldBindings m_bindings;
};
