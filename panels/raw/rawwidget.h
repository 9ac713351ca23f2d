#pragma once

#include <QSharedPointer>
#include <QString>

#include "panels/base/generictoolwidget.h"
#include "panels/raw/rawfieldbindings.h"

class QAction;
struct VTLRAWParams;

namespace Ui {
class RAWWidget;
}

// The RAW editor's development panel: exposure, highlight recovery, fill light, white balance (seven
// presets or a custom tint and temperature) and lens correction of the editor's current photo. It holds
// no record: the owner loads one into it and, on every changed(), lets it write its controls into a copy.
class RAWWidget : public GenericToolWidget {
  Q_OBJECT

public:
  // The white-balance entry that develops with the record's tint and temperature.
  static constexpr int CustomIndex = 7;
  static constexpr int CustomWhiteBalance = 129;

  explicit RAWWidget(QWidget *parent = nullptr);
  ~RAWWidget() override;

  void setRawImageInfo(bool isRaw, const QString &camera, const QString &lens);
  void readRawParams(const QSharedPointer<VTLRAWParams> &params);
  void writeRawParams(const QSharedPointer<VTLRAWParams> &params) const;
  void showCameraWhiteBalance(const QSharedPointer<VTLRAWParams> &params);
  void resetCorrections();

  bool isRaw() const { return m_isRaw; }
  int rememberedTint() const { return m_customTint; }
  int rememberedTemperature() const { return m_customTemperature; }
  QAction *expandAction() const { return m_expandAction; }

signals:
  void changed();

public slots:
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);
  void onComboWBChanged(int index);
  void onTintTemperatureChanged(int i);
  void updateTintTemperatureControls(int iTint, int iTemperature);

private:
  void bindFields();
  void connectCouplings();
  void setDefaultValues();
  void switchToggled(bool checked);

  Ui::RAWWidget *m_ui;
  bool m_isRaw = false;
  bool m_loading = false;
  int m_customTint = 0;
  int m_customTemperature = 6500;
  QAction *m_expandAction = nullptr;
  RawFieldBindings m_bindings;
};
