#pragma once

#include <QSharedPointer>

#include "panels/base/generictoolwidget.h"

struct VTLRAWParams;

// Which photos the RAW editor is asked for.
enum EditorMode { CurrentRawImage = 0, AllRawImages = 1 };

class RAWAdjustmentsWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit RAWAdjustmentsWidget(QWidget *parent = nullptr);

  void readRawParams(const QSharedPointer<VTLRAWParams> &params);
  void writeRawParams(const QSharedPointer<VTLRAWParams> &params) const;

signals:
  void changed();
  void requestEditor(EditorMode mode);

private:
  bool m_develop = true;
  bool m_lensCorrection = true;
};
