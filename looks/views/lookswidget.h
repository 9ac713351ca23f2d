/*
 * Holds a strength, 100 until set, and a looks model; the strength is stored before changed() goes
 * out, so receivers can read it.
 */
#pragma once

#include <string>

#include "panels/base/generictoolwidget.h"

class LooksModel;

// The looks tool panel: the look choice and its strength.
class LooksWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit LooksWidget(QWidget *parent = nullptr);

  void setLooksModel(LooksModel *model) { m_model = model; }
  LooksModel *looksModel() const { return m_model; }
  int strength() const { return m_strength; }

public slots:
  void setStrength(int value, bool moving);

signals:
  void changed(bool moving);
  void appEventGenerated(std::string category, std::string name);

private:
  // Not owned: the setter only stores the pointer.
  LooksModel *m_model = nullptr;
  int m_strength = 100;
};
