#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QSharedPointer>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "presets/preset.h"
#include "tests/support/tempdir.h"

// Keeps the settings store in a temporary folder and lets a test choose the interface language.
class PresetFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_root.file("config")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(m_root.file("config")));
    setLanguage(QStringLiteral("en_US"));
  }

  static void setLanguage(const QString &locale) {
    QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Morvask Pellumo"));
    launcher.setValue(QStringLiteral("SelectedLocale"), locale);
  }

  TempDir m_root;
};

// Reads the first "profile" of a text; `error` tells whether the reader failed.
inline QSharedPointer<Preset> readProfile(const QString &xml, bool readIcons = true, bool *error = nullptr) {
  QXmlStreamReader reader(xml);
  reader.readNextStartElement();
  QSharedPointer<Preset> preset = Preset::fromXml(reader, false, readIcons);
  if (error)
    *error = reader.hasError();
  return preset;
}

inline QSharedPointer<Preset> readCorrection(const QString &children) {
  return readProfile(QStringLiteral("<profile><correction>") + children +
                     QStringLiteral("</correction></profile>"));
}

inline QString writeProfile(const Preset &preset) {
  QString text;
  QXmlStreamWriter writer(&text);
  preset.writeXml(writer);
  return text;
}

// The text of the first element of that name in a written document, or a null text.
inline QString elementText(const QString &xml, const QString &name) {
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
      return reader.readElementText(QXmlStreamReader::IncludeChildElements);
  }
  return QString();
}
