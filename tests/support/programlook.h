#pragma once

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QString>

// The program's style sheet and font over the whole application, as start-up sets them, for as long as
// this lives; the test's binary carries the style sheet and font resources.
class ProgramLook {
public:
  ProgramLook() : m_previousFont(QApplication::font()) {
    QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
    m_loaded = sheet.open(QIODevice::ReadOnly);
    if (m_loaded)
      qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
    QApplication::setFont(QFont(QStringLiteral("Open Sans"), 12));
  }
  ~ProgramLook() {
    qApp->setStyleSheet(QString());
    QApplication::setFont(m_previousFont);
  }
  ProgramLook(const ProgramLook &) = delete;
  ProgramLook &operator=(const ProgramLook &) = delete;

  // Whether the style sheet was found.
  bool loaded() const { return m_loaded; }

private:
  QFont m_previousFont;
  bool m_loaded = false;
};
