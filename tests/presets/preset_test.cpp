/*
 * Exercises a single Preset: its names by language, equality and copying, the parameters it starts
 * with, its icon and its usage summary line. An icon is chosen from the preset's records in a
 * fixed order, a built-in resource first, then SVG data, then the initials of the name, and is
 * kept until the cache is cleared. The icon tests tell these sources apart by pixel colour and by
 * size, since the initials icon is 32 pixels and the SVG icon 64. The fixture supplies the
 * interface language and a temporary folder.
 */
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "model/qvtlparams.h"
#include "platform/params/layermask.h"
#include "presets/gradfilterpresets.h"
#include "presets/presetgroup.h"
#include "presets/presetsvgicon.h"
#include "presets/presettexticon.h"
#include "presets/presetusagesummary.h"
#include "tests/presets/presetfixture.h"

namespace {

using Names = QMap<QString, QString>;

class PresetTest : public PresetFixture {};

// The order is the requested language, then "user", then "en", then the first key of the sorted
// map. With "fr" and "de" present and "es" requested, "de" sorts first and gives "Sonne". An entry
// that exists but is empty counts as found, so the fourth case returns an empty text and not
// "Sun".
TEST_F(PresetTest, NameLookupFallsBackToUserThenEnglishThenSmallestKey) {
  struct Case {
    Names names;
    const char *lang;
    const char *expected;
  };
  const Case cases[] = {
      {{{"de", "Sonne"}, {"user", "Mein Stil"}}, "fr", "Mein Stil"},
      {{{"de", "Sonne"}, {"en", "Sun"}}, "fr", "Sun"},
      {{{"fr", "Soleil"}, {"de", "Sonne"}}, "es", "Sonne"},
      {{{"fr", ""}, {"en", "Sun"}}, "fr", ""},
      {{}, "fr", ""},
  };
  for (const Case &c : cases) {
    Preset preset;
    preset.setNames(c.names);
    preset.setDescriptions(c.names);
    EXPECT_EQ(preset.name(QString::fromLatin1(c.lang)), QString::fromUtf8(c.expected)) << c.lang;
    EXPECT_EQ(preset.description(QString::fromLatin1(c.lang)), QString::fromUtf8(c.expected)) << c.lang;
  }
}

TEST_F(PresetTest, NullLanguageMeansTheInterfaceLanguageAndNamesAreTrimmed) {
  Preset preset;
  preset.setNames({{"de", "  Sonne "}, {"en", "Sun"}});
  preset.setDescriptions({{"de", "  warm "}});
  setLanguage(QStringLiteral("de_DE"));
  // The locale "de_DE" finds the entry "de". Names lose their outer blanks, while descriptions are
  // returned as stored.
  EXPECT_EQ(preset.name(), QStringLiteral("Sonne"));
  EXPECT_EQ(preset.description(), QStringLiteral("  warm "));
  setLanguage(QStringLiteral("fr_FR"));
  // There is no "fr" and no "user" entry, so the lookup goes on to "en".
  EXPECT_EQ(preset.name(), QStringLiteral("Sun"));
}

TEST_F(PresetTest, SetNameChangesOnlyEntriesThatExist) {
  Preset onlyEnglish;
  onlyEnglish.setNames({{"en", "Sun"}});
  // Setting a name in a language without an entry adds nothing; the call leaves the map unchanged.
  onlyEnglish.setName(QStringLiteral("Soleil"), QStringLiteral("fr"));
  EXPECT_EQ(onlyEnglish.names(), (Names{{"en", "Sun"}}));
  onlyEnglish.setName(QStringLiteral("Bright"), QStringLiteral("en"));
  EXPECT_EQ(onlyEnglish.names(), (Names{{"en", "Bright"}}));

  Preset withUser;
  withUser.setNames({{"en", "Sun"}, {"user", "Mine"}});
  // An existing "user" entry is overwritten along with the named language. It comes before "en" in
  // the lookup, so a stale one would hide the new name from other languages.
  withUser.setName(QStringLiteral("Both"), QStringLiteral("en"));
  EXPECT_EQ(withUser.names(), (Names{{"en", "Both"}, {"user", "Both"}}));
}

TEST_F(PresetTest, EqualityIgnoresGroupAndBuiltInButNotUidOrParameters) {
  Preset a;
  Preset b;
  PresetGroup group;
  b.setGroup(&group);
  b.setBuiltIn(true);
  EXPECT_TRUE(a == b);
  b.setUid(7);
  EXPECT_TRUE(a != b);
  b.setUid(0);
  b.paramsBlock(0).strength = 120;
  b.paramsBlock(0).ASSOn = false;
  EXPECT_TRUE(a != b);
  // Copying brings the parameters back in line with the source and leaves the preset outside the
  // group it was in.
  b.copyFrom(a);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(b.group(), nullptr);
  b.setIcons({{QStringLiteral("svg"), QByteArray("<svg/>")}});
  EXPECT_TRUE(a != b);
}

// A new preset carries the light vignette in its graduated layers in every interface language; the
// entry is found by a key that does not depend on the translated captions.
TEST_F(PresetTest, NewPresetCarriesTheDefaultVignetteInEveryLanguage) {
  // The program runs under a translation of the vignette's caption.
  ASSERT_NE(builtInGradFilterPresets().at(1).caption, QStringLiteral("Light Portrait Vignette"));
  // Not used again; it makes the type name lookup below run after a preset has been constructed.
  Preset first;
  // Presets travel in queued signals and item-model variants under this type name.
  EXPECT_NE(QMetaType::type("QSharedPointer<Preset>"), int(QMetaType::UnknownType));
  for (const char *locale : {"en_US", "de_DE"}) {
    setLanguage(QString::fromLatin1(locale));
    Preset preset;
    // Serves only to compare layer 0 at the end, which the vignette must leave at its usual
    // strength.
    QVTLParams expected(4);
    applyGradFilterPresetBySource(builtInGradFilterPresets(), &expected,
                                  QStringLiteral("Light Portrait Vignette"));
    const QVTLParams &params = *preset.params();
    // Unlike a set filled by applyGradFilterPreset, a new preset has the group switches of layers
    // 1 and 2 off. The masks and finishing values are in place, but the filter counts as disabled
    // until it is switched on.
    EXPECT_FALSE(params.isGradFilterEnabled()) << locale;
    EXPECT_EQ(params.mask(1).type, 2) << locale;
    EXPECT_EQ(params.mask(2).type, 2) << locale;
    EXPECT_TRUE(params.mask(2).invert) << locale;
    EXPECT_FALSE(params.block(1).bGroupFinishing) << locale;
    EXPECT_FALSE(params.block(2).bGroupFinishing) << locale;
    EXPECT_TRUE(params.block(2).bFinishExposure) << locale;
    EXPECT_EQ(params.block(2).iFinishExposure, -25) << locale;
    EXPECT_EQ(params.block(2).iFinishSaturation, -20) << locale;
    EXPECT_EQ(params.mask(3).type, 0) << locale;
    EXPECT_EQ(params.block(0).strength, expected.block(0).strength) << locale;
  }
}

// Runs of blanks and blanks at the ends do not produce empty words, letters are made upper case,
// and words after the third are ignored.
TEST_F(PresetTest, InitialsTakeTheFirstLettersOfUpToThreeWords) {
  const std::pair<const char *, const char *> cases[] = {
      {"Bright outdoor light scene", "BOL"},
      {"a  b", "AB"},
      {"one two three four", "OTT"},
      {"", ""},
      {"  solo ", "S"},
  };
  for (const auto &[text, initials] : cases)
    EXPECT_EQ(PresetTextIcon::initials(QString::fromLatin1(text)), QString::fromLatin1(initials)) << text;
}

// QIcon may return a smaller pixmap than requested but does not enlarge one, so the size of the
// result also shows which icon was drawn. ARGB32 is not premultiplied, which lets pixels be
// compared directly with qRgba values.
QImage iconImage(const QIcon &icon, QIcon::State state, const QSize &size) {
  return icon.pixmap(size, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The match is exact, so blended pixels along the edge of a letter do not count; at least one
// pixel must be fully covered.
bool containsColour(const QImage &image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour)
        return true;
  return false;
}

const QRgb kWhite = qRgba(255, 255, 255, 255);
const QRgb kAccent = qRgba(70, 210, 242, 255);
// The rectangle fills the whole canvas, so the centre pixel shows the fill colour at any size
// drawn.
const QByteArray kWhiteSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" "
    "fill=\"#FFFFFF\"/></svg>";
// Black is not replaced by the accent, so a black centre in the On state identifies this record as
// the one drawn.
const QByteArray kBlackSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" "
    "fill=\"#000000\"/></svg>";

TEST_F(PresetTest, TextIconDrawsInitialsWhiteWhenOffAndInTheAccentWhenOn) {
  Preset preset;
  preset.setNames({{"en", "Bright Morning"}});
  const QIcon icon = preset.icon();
  const QImage off = iconImage(icon, QIcon::Off, QSize(32, 32));
  const QImage on = iconImage(icon, QIcon::On, QSize(32, 32));
  EXPECT_EQ(off.size(), QSize(32, 32));
  EXPECT_TRUE(containsColour(off, kWhite));
  EXPECT_FALSE(containsColour(off, kAccent));
  EXPECT_TRUE(containsColour(on, kAccent));
  // A transparent corner shows that the letters are drawn without a background.
  EXPECT_EQ(qAlpha(off.pixel(0, 0)), 0);
}

TEST_F(PresetTest, SvgIconTurnsWhiteIntoTheAccentWhenOn) {
  PresetSvgIcon svg(kWhiteSquare);
  const QIcon icon = svg.icon();
  EXPECT_EQ(iconImage(icon, QIcon::Off, QSize(64, 64)).pixel(32, 32), kWhite);
  EXPECT_EQ(iconImage(icon, QIcon::On, QSize(64, 64)).pixel(32, 32), kAccent);
  EXPECT_TRUE(PresetSvgIcon(QByteArray()).icon().isNull());
}

TEST_F(PresetTest, IconPrefersTheBuiltInResourceThenSvgThenInitials) {
  const QByteArray resource = ":/Style/preset_icons/white-square.svg";
  // Without the resource the first case would fall through to another source and fail for a
  // misleading reason.
  ASSERT_TRUE(QFile::exists(QString::fromLatin1(resource)));
  struct Case {
    const char *label;
    QList<PresetIcon> records;
    // The centre pixel expected in the On state; 0 means that the initials icon is expected
    // instead.
    QRgb centreOn;
  };
  const Case cases[] = {
      {"built-in wins over svg", {{"svg", kBlackSquare}, {"builtIn", resource}}, kAccent},
      {"svg alone", {{"svg", kBlackSquare}}, qRgba(0, 0, 0, 255)},
      {"unreadable built-in falls back to initials",
       {{"svg", kBlackSquare}, {"builtIn", ":/Style/preset_icons/none.svg"}},
       0},
  };
  for (const Case &c : cases) {
    Preset preset;
    preset.setNames({{"en", "Zen"}});
    preset.setIcons(c.records);
    // Asks for 64 pixels so that the 32 pixel initials icon stays recognisable by its size.
    const QImage on = iconImage(preset.icon(), QIcon::On, QSize(64, 64));
    if (c.centreOn)
      EXPECT_EQ(on.pixel(on.width() / 2, on.height() / 2), c.centreOn) << c.label;
    else
      EXPECT_TRUE(containsColour(on, kAccent) && on.size() == QSize(32, 32)) << c.label;
  }
}

// A "builtIn" record is opened only when it names one of the application's own icon resources.
TEST_F(PresetTest, BuiltInRecordsOutsideTheIconResourcesAreNotOpened) {
  // The file holds a valid SVG, so only its location can be the reason for not drawing it.
  const QString outside = QString::fromStdString(m_root.file("white.svg"));
  QFile file(outside);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kWhiteSquare);
  file.close();
  // The third path begins with the icon folder but leaves it through "..", so comparing the
  // beginning of the path would not be enough.
  for (const QString &path : {outside, QStringLiteral(":/elsewhere/white-square.svg"),
                              QStringLiteral(":/Style/preset_icons/../../elsewhere/white-square.svg")}) {
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(Preset::isBuiltInIconPath(path)) << path.toStdString();
    Preset preset;
    preset.setNames({{"en", "Zen"}});
    preset.setIcons({{QStringLiteral("builtIn"), path.toUtf8()}});
    // The initials icon is 32 pixels; the SVG would be 64.
    EXPECT_EQ(preset.icon().availableSizes().value(0), QSize(32, 32)) << path.toStdString();
  }
  EXPECT_TRUE(Preset::isBuiltInIconPath(QStringLiteral(":/Style/preset_icons/white-square.svg")));
}

TEST_F(PresetTest, OversizedSvgDataIsNotDrawn) {
  QByteArray huge = kWhiteSquare;
  // Blanks after the root element are legal XML, so the data stays a valid drawing and is refused
  // for its size alone: it exceeds the limit by the length of the square.
  huge.append(QByteArray(PresetSvgIcon::maximumDataSize, ' '));
  EXPECT_TRUE(PresetSvgIcon(huge).icon().isNull());
  const QString path = QString::fromStdString(m_root.file("huge.svg"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(huge);
  file.close();
  EXPECT_TRUE(PresetSvgIcon::readSvgFile(path).isEmpty());
  EXPECT_FALSE(PresetSvgIcon::readSvgFile(QStringLiteral(":/Style/preset_icons/white-square.svg")).isEmpty());
}

TEST_F(PresetTest, ClearIconCacheRebuildsFromTheCurrentRecords) {
  Preset preset;
  preset.setNames({{"en", "Zen"}});
  EXPECT_EQ(preset.icon().availableSizes().value(0), QSize(32, 32));
  preset.setIcons({{QStringLiteral("svg"), kWhiteSquare}});
  // Changing the records does not drop an icon that was already built. Whoever changes them has to
  // call clearIconCache() before the new icon appears.
  EXPECT_EQ(preset.icon().availableSizes().value(0), QSize(32, 32));
  preset.clearIconCache();
  EXPECT_EQ(preset.icon().availableSizes().value(0), QSize(64, 64));
}

TEST_F(PresetTest, UsageSummaryOfANewLoosePreset) {
  const auto preset = QSharedPointer<Preset>::create();
  EXPECT_EQ(
      presetUsageSummary(preset, false),
      "file|0|33-66|off|off|off|off|33-66|off|off|off|off|off|100|33-66|0|off|2|off|0|off|off|off|off|1|1|"
      "1-32|off|off|1|2|off|off|off|off|off|off|off|off|off|off|off|off|off|off|off|off|off|");
  PresetGroup group;
  group.appendPreset(preset);
  // The second field reads 0 for the loose preset, 1 once it is in the group, and 42 after
  // setUid(42).
  EXPECT_EQ(presetUsageSummary(preset, true).substr(0, 7), "file|1|");
  preset->setUid(42);
  EXPECT_EQ(presetUsageSummary(preset, true).substr(0, 8), "file|42|");
  const std::string line = presetUsageSummary(preset, true);
  // The last eleven characters are the final three fields. The first of them is "on" here, where
  // the loose preset summarised with false had "off".
  EXPECT_EQ(line.substr(line.size() - 11), "on|off|off|");
}

} // namespace
