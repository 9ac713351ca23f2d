#include "tests/panels/panellookfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QSettings>

#include "tests/support/usersandbox.h"

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerPanelLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

void PanelLookFixture::SetUp() {
  moveUserFoldersInto(m_root);
  QSettings().clear();
  registerPanelLookResources();
  // The program's font, as start-up sets it.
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

void PanelLookFixture::TearDown() {
  QCoreApplication::removeTranslator(&m_translator);
  qApp->setStyleSheet(QString());
  QApplication::setFont(m_previousFont);
}

void PanelLookFixture::keepGrab(QWidget &widget, const QString &stem) {
  QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  EXPECT_TRUE(widget.grab().toImage().save(
      QStringLiteral(VTL_GRAB_DIR "/%1-%2.png").arg(stem, QLatin1String(GetParam()))));
}

void expectCaptionsFit(QWidget *panel, const char *lang) {
  for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
    if (!button->text().isEmpty() && button->isVisibleTo(panel)) {
      EXPECT_LE(button->sizeHint().width(), button->width())
          << lang << " " << button->objectName().toStdString();
    }
  }
  // A wrapping label takes as many lines as its text needs, so only one-line labels can be cut.
  for (QLabel *label : panel->findChildren<QLabel *>()) {
    if (!label->text().isEmpty() && label->isVisibleTo(panel) && !label->wordWrap()) {
      EXPECT_LE(label->sizeHint().width(), label->width())
          << lang << " " << label->objectName().toStdString();
    }
  }
}
