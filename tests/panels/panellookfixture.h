#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QTranslator>

#include "tests/support/tempdir.h"

class QWidget;

// A panel test under the application style sheet and the program's font, in the language its parameter
// names ("en", "fr", "es", "de"), in a sandbox of user folders with empty settings.
class PanelLookFixture : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override;
  void TearDown() override;

  // Keeps a grab of the widget for review as <grab folder>/<stem>-<language>.png.
  void keepGrab(QWidget &widget, const QString &stem);

  TempDir m_root;
  QTranslator m_translator;
  QFont m_previousFont;
};

// The width the main window gives the panels of its right column.
constexpr int rightColumnWidth = 300;
// The least room between a caption's text and the control that follows it in its row.
constexpr int minimumCaptionGap = 3;

// Every caption of the panel's visible buttons and one-line labels reads whole within the panel's
// window (the column it is shown in), and every visible combo box shows its text whole: no text is cut.
void expectCaptionsFit(QWidget *panel, const char *lang);
// No such caption runs into the control beside it.
void expectCaptionsClear(QWidget *panel, const char *lang);
