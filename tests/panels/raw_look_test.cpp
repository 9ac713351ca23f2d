#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QTranslator>
#include <QVBoxLayout>

#include "panels/raw/rawadjustmentswidget.h"
#include "panels/raw/rawwidget.h"
#include "platform/params/vtlrawparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

static void registerRawLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// Every caption shown fits its widget.
void expectCaptionsFit(QWidget *panel, const char *lang) {
  for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
    if (!button->text().isEmpty() && button->isVisibleTo(panel)) {
      EXPECT_LE(button->sizeHint().width(), button->width())
          << lang << " " << button->objectName().toStdString();
    }
  }
  for (QLabel *label : panel->findChildren<QLabel *>()) {
    if (!label->text().isEmpty() && label->isVisibleTo(panel) && !label->wordWrap()) {
      EXPECT_LE(label->sizeHint().width(), label->width())
          << lang << " " << label->objectName().toStdString();
    }
  }
}

class RawLookTest : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    registerRawLookResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
    QFont font(QStringLiteral("Open Sans"), 12);
    font.setStyleName(QStringLiteral("normal"));
    m_previousFont = QApplication::font();
    QApplication::setFont(font);
    if (m_translator.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(GetParam()))))
      QCoreApplication::installTranslator(&m_translator);
    QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&m_translator);
    qApp->setStyleSheet(QString());
    QApplication::setFont(m_previousFont);
  }
  void grab(QWidget &widget, const char *name) {
    QDir().mkpath(VTL_GRAB_DIR);
    EXPECT_TRUE(widget.grab().toImage().save(
        QStringLiteral(VTL_GRAB_DIR "/raw-%1-%2.png").arg(QLatin1String(name), QLatin1String(GetParam()))));
  }

  TempDir m_root;
  QTranslator m_translator;
  QFont m_previousFont;
};

TEST_P(RawLookTest, BothRawPanelsShowEveryCaptionWhole) {
  QWidget bar;
  auto *layout = new QVBoxLayout(&bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *compact = new RAWAdjustmentsWidget(&bar);
  compact->setObjectName(QStringLiteral("RawAdjustmentsWidget"));
  auto *editor = new RAWWidget(&bar);
  editor->setObjectName(QStringLiteral("RawWidget"));
  layout->addWidget(compact);
  layout->addWidget(editor);
  layout->addStretch();
  QSharedPointer<VTLRAWParams> params(new VTLRAWParams());
  params->whiteBalance = 129;
  params->tint = 12;
  params->temperature = 4800;
  params->exposure = 0.4f;
  compact->setRawImageInfo(true, QStringLiteral("Testmaker Cam 1"), QStringLiteral("Test 50mm F1.8"));
  compact->readRawParams(params);
  editor->setRawImageInfo(true, QStringLiteral("Testmaker Cam 1"), QStringLiteral("Test 50mm F1.8"));
  editor->readRawParams(params);
  // The editor's panel column is this wide.
  bar.setFixedWidth(312);
  bar.resize(312, 640);
  bar.show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  expectCaptionsFit(compact, GetParam());
  expectCaptionsFit(editor, GetParam());
  grab(bar, "panels");

  QMenu *menu = compact->rawMenu();
  menu->popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  grab(*menu, "menu");
  menu->hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, RawLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
