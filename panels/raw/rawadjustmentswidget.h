#pragma once

#include <QSharedPointer>
#include <QString>

#include "panels/base/generictoolwidget.h"
#include "panels/raw/rawfieldbindings.h"

class QAction;
class QActionGroup;
class QMenu;
struct VTLRAWParams;

namespace Ui {
class RAWAdjustmentsWidget;
}

// Which photos the RAW editor is asked for.
enum EditorMode { CurrentImage = 0, AllRawImages = 1 };

// The main window's compact RAW panel: whether the current photo is an identified RAW file, its camera
// and lens, its lens correction, the way into the RAW editor and the choice of what opening RAW files
// does ("AlwaysOpenRawEditor"). It writes only the group switch and the lens correction of the record.
class RAWAdjustmentsWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit RAWAdjustmentsWidget(QWidget *parent = nullptr);
  ~RAWAdjustmentsWidget() override;

  void setRawImageInfo(bool isRaw, const QString &camera, const QString &lens);
  void readRawParams(const QSharedPointer<VTLRAWParams> &params);
  void writeRawParams(const QSharedPointer<VTLRAWParams> &params) const;
  void applyAutoCollapse() override;

  bool isRaw() const { return m_isRaw; }
  QMenu *rawMenu() const { return m_rawMenu; }
  QAction *expandAction() const { return m_expandAction; }
  // The menu entry for a value of "AlwaysOpenRawEditor" (0, 1 or 2); null for any other.
  QAction *rawOpenAction(int value) const;

signals:
  void changed();
  void requestEditor(EditorMode mode);

public slots:
  void helpButtonClicked();
  void on_RawRadioButton_toggled(bool checked);

private:
  void switchToggled();
  void setShown(bool raw);

  Ui::RAWAdjustmentsWidget *m_ui;
  bool m_isRaw = false;
  QActionGroup *m_rawOpenGroup = nullptr;
  QMenu *m_rawMenu = nullptr;
  QAction *m_expandAction = nullptr;
  RawFieldBindings m_bindings;
};
