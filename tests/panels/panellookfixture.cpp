#include "tests/panels/panellookfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QSettings>

#include <algorithm>
#include <string>

#include "tests/support/textfit.h"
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

namespace {

// The caption's text fits its widget, and the widget lies within the part of the panel that the column
// shows.
void expectCaptionWhole(QWidget *caption, const char *lang) {
  const std::string name = caption->objectName().toStdString();
  const int needed = caption->sizeHint().width();
  EXPECT_LE(needed, caption->width()) << lang << " " << name;
  QWidget *column = caption->window();
  const QPoint left = caption->mapTo(column, QPoint(0, 0));
  EXPECT_LE(left.x() + std::min(needed, caption->width()), column->width()) << lang << " " << name;
}

// The caption's text ends short of the next control of its row.
void expectCaptionClear(QWidget *panel, QWidget *caption, const char *lang) {
  QWidget *parent = caption->parentWidget();
  if (parent == nullptr)
    return;
  const QRect text(caption->geometry().topLeft(), QSize(caption->sizeHint().width(), caption->height()));
  for (QWidget *next : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect other = next->geometry();
    // A header's click area behind its title is no control of the row, and a caption that follows
    // (the next radio of a choice) sets itself apart with its own indicator.
    auto *button = qobject_cast<QAbstractButton *>(next);
    const bool clickArea = button != nullptr && button->text().isEmpty() && button->icon().isNull();
    const bool nextCaption = (button != nullptr && !button->text().isEmpty()) || qobject_cast<QLabel *>(next);
    if (next == caption || clickArea || nextCaption || !next->isVisibleTo(panel) || other.left() <= text.left() ||
        other.bottom() < text.top() || other.top() > text.bottom())
      continue;
    EXPECT_GE(other.left() - (text.left() + text.width()), minimumCaptionGap)
        << lang << " " << caption->objectName().toStdString() << " runs into "
        << next->objectName().toStdString();
  }
}

template <typename Check> void forEachCaption(QWidget *panel, Check check) {
  for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
    if (!button->text().isEmpty() && button->isVisibleTo(panel))
      check(button);
  }
  // A wrapping label takes as many lines as its text needs, so only one-line labels can be cut.
  for (QLabel *label : panel->findChildren<QLabel *>()) {
    if (!label->text().isEmpty() && label->isVisibleTo(panel) && !label->wordWrap())
      check(label);
  }
}

} // namespace

void expectCaptionsFit(QWidget *panel, const char *lang) {
  forEachCaption(panel, [&](QWidget *caption) { expectCaptionWhole(caption, lang); });
  for (QComboBox *combo : panel->findChildren<QComboBox *>()) {
    if (combo->isVisibleTo(panel))
      expectComboTextWhole(combo, lang);
  }
}

void expectCaptionsClear(QWidget *panel, const char *lang) {
  forEachCaption(panel, [&](QWidget *caption) { expectCaptionClear(panel, caption, lang); });
}
