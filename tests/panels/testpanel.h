/*
 * Gives tests a small concrete panel on which to try the base class's group switch, control groups
 * and look combo. The switch enables the content and the check box enables the slider, while the
 * combo reports directly through the changed signal.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include "panels/base/generictoolwidget.h"
#include "widgets/sliderwrapper.h"

// The least panel: a group switch over one feature with a check box, a slider and a look combo, whose
// combo reports through the panel's own signal as the real panels' combos do.
class TestPanel : public GenericToolWidget {
  Q_OBJECT

public:
  // Members are initialised in the order they are declared, so content must stay above the
  // controls that take it as their parent.
  QRadioButton *groupSwitchButton = new QRadioButton(this);
  QWidget *content = new QWidget(this);
  QCheckBox *featureCheckBox = new QCheckBox(content);
  SliderWrapper *featureSlider = new SliderWrapper(content);
  QComboBox *lookCombo = new QComboBox(content);

  TestPanel() {
    setObjectName(QStringLiteral("testWidget"));
    groupSwitchButton->setObjectName(QStringLiteral("testRadioButton"));
    featureCheckBox->setObjectName(QStringLiteral("featureCheckBox"));
    featureSlider->setObjectName(QStringLiteral("featureSlider"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(groupSwitchButton);
    layout->addWidget(content);
    auto *row = new QHBoxLayout(content);
    row->addWidget(featureCheckBox);
    row->addWidget(featureSlider);
    row->addWidget(lookCombo);
    groupSwitchButton->setCheckable(true);
    featureSlider->setOrientation(Qt::Horizontal);
    featureSlider->setRange(0, 100);
    featureSlider->setValue(30);
    // Both switches start unchecked, and toggled is emitted only on a change. The matching
    // disabled state therefore has to be set by hand.
    content->setEnabled(false);
    featureSlider->setEnabled(false);
    connect(groupSwitchButton, &QRadioButton::toggled, content, &QWidget::setEnabled);
    connect(featureCheckBox, &QCheckBox::toggled, featureSlider, &QWidget::setEnabled);
    connect(lookCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit changed(false); });
    // The base class is told of the controls last, when their names, ranges and start values are
    // in place.
    setGroupSwitch(groupSwitchButton);
    addControlGroup({featureCheckBox, featureSlider});
  }

  // Lets a test call the base class's combo filling on this panel's combo and see its result.
  bool fill(const QList<LookGroup *> &groups, bool withNone) {
    return fillLookComboBox(groups, lookCombo, withNone);
  }

signals:
  void changed(bool moving);
};
