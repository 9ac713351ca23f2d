#pragma once

#include <gtest/gtest.h>

#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

// A combo box draws its text centred in the field inside its frame and padding, and clipped to it: the
// field must hold the ink of its font's tallest capitals and deepest descenders (the accents of É and Å, the
// tails of g, j, p, q, y) and of its current text, and no parent may cut the field off.
inline void expectComboTextWhole(QComboBox *combo, const std::string &where) {
  const std::string name =
      where + " " + combo->objectName().toStdString() + " \"" + combo->currentText().toStdString() + "\"";
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  const QRect field =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  const QFontMetrics metrics = combo->fontMetrics();
  const int baseline = qRound(field.top() + (field.height() - metrics.height()) / 2.0 + metrics.ascent());
  const QRect ink = metrics.tightBoundingRect(combo->currentText() + QStringLiteral("\u00c9\u00c5gjpqy"))
                        .translated(0, baseline);
  EXPECT_GE(ink.top(), field.top()) << name << ": the tops are cut";
  EXPECT_LE(ink.bottom(), field.bottom()) << name << ": the descenders are cut";
  for (QWidget *child = combo; !child->isWindow(); child = child->parentWidget()) {
    QWidget *parent = child->parentWidget();
    EXPECT_TRUE(parent->rect().contains(QRect(combo->mapTo(parent, field.topLeft()), field.size())))
        << name << ": the field runs out of " << parent->objectName().toStdString();
  }
}

// Every visible combo box of the window shows its text whole, and every visible button with a caption is
// as wide as its caption needs.
inline void expectControlTextsWhole(QWidget *window, const std::string &where) {
  for (QComboBox *combo : window->findChildren<QComboBox *>()) {
    if (combo->isVisibleTo(window))
      expectComboTextWhole(combo, where);
  }
  for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
    if (button->isVisibleTo(window) && !button->text().isEmpty()) {
      EXPECT_GE(button->width(), button->sizeHint().width())
          << where << " " << button->objectName().toStdString() << " \"" << button->text().toStdString()
          << "\"";
    }
  }
}
