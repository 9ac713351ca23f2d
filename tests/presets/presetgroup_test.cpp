/*
 * Exercises PresetGroup from outside: edits to its list of presets, the back pointer a preset
 * keeps to its group, the signals around each edit, name lookup and the XML form. Small helpers
 * build presets that carry just an English name and turn a group back into a list of names, so
 * expectations can be plain string lists. Signals are watched by lambdas connected directly, which
 * run inside the emitting call and see the group as it is at that moment. writeFile and readFile
 * wrap groups and loose presets in a whole "profiles" document for the round-trip test.
 */
#include <memory>
#include <vector>

#include <QBuffer>
#include <QList>
#include <QMetaObject>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "model/qvtlparams.h"
#include "presets/presetgroup.h"
#include "tests/presets/presetfixture.h"

namespace {

class PresetGroupTest : public PresetFixture {};

// The name goes under "en", the same key namesOf asks for. A preset made here is a new object each
// time, so two calls with one name give presets that are equal but not identical, which the search
// and removal tests rely on.
QSharedPointer<Preset> namedPreset(const char *name, int uid = 0) {
  auto preset = QSharedPointer<Preset>::create();
  preset->setNames({{QStringLiteral("en"), QString::fromLatin1(name)}});
  preset->setUid(uid);
  return preset;
}

QStringList namesOf(const PresetGroup &group) {
  QStringList names;
  for (const auto &preset : group.presets())
    names << preset->name(QStringLiteral("en"));
  return names;
}

// Walks the fallback order of localizedName: the language asked for, then English, then a name
// that is there. A group with no names at all gives an empty text.
TEST_F(PresetGroupTest, DisplayNameFallbacksAndTheNullLanguage) {
  struct Case {
    QMap<QString, QString> names;
    QString lang;
    const char *expected;
  };
  const Case cases[] = {
      {{{"de", "Hauttöne"}, {"fr", "Teint"}}, QStringLiteral("es"), "Hauttöne"},
      {{{"de", "Hauttöne"}, {"en", "Skin"}}, QStringLiteral("es"), "Skin"},
      {{{"de", "Hauttöne"}, {"en", "Skin"}}, QString(), "Skin"},
      {{{"de", "Hauttöne"}, {"en", "Skin"}}, QStringLiteral("de"), "Hauttöne"},
      {{}, QStringLiteral("en"), ""},
  };
  // German is the interface language on purpose. If it outranked English, the second and third
  // cases would give "Hauttöne"; they expect "Skin", so neither an absent language nor a null one
  // falls back to the interface language first.
  setLanguage(QStringLiteral("de_DE"));
  for (const Case &c : cases) {
    PresetGroup group;
    for (auto it = c.names.constBegin(); it != c.names.constEnd(); ++it)
      group.setName(it.value(), it.key());
    // The expected texts are UTF-8 literals, and "ö" takes two bytes there, so they must be
    // decoded as UTF-8 and not as Latin-1.
    EXPECT_EQ(group.localizedName(c.lang), QString::fromUtf8(c.expected)) << c.lang.toStdString();
  }
  EXPECT_TRUE(PresetGroup().names().isEmpty());
  // A name given to the constructor answers for whatever language is asked, here "fr" and a null
  // one.
  PresetGroup named(QStringLiteral("Mine"));
  EXPECT_EQ(named.localizedName(QStringLiteral("fr")), QStringLiteral("Mine"));
  EXPECT_EQ(named.localizedName(QString()), QStringLiteral("Mine"));
}

// Position -1 means append, while other negative positions are held to 0 and positions past the
// end to the end. In a list of three, 99 and -1 both give index 3, but -5 gives index 0.
TEST_F(PresetGroupTest, InsertPositionsAreHeldToTheList) {
  struct Case {
    int position;
    QStringList expected;
  };
  const Case cases[] = {
      {99, {"a", "b", "c", "new"}},
      {-5, {"new", "a", "b", "c"}},
      {-1, {"a", "b", "c", "new"}},
      {1, {"a", "new", "b", "c"}},
  };
  for (const Case &c : cases) {
    PresetGroup group;
    for (const char *name : {"a", "b", "c"})
      group.appendPreset(namedPreset(name));
    QList<QSharedPointer<Preset>> added;
    QObject::connect(&group, &PresetGroup::presetAdded, [&](QSharedPointer<Preset> p) { added << p; });
    const auto preset = namedPreset("new");
    group.insertPreset(preset, c.position);
    EXPECT_EQ(namesOf(group), c.expected) << c.position;
    // Comparing whole lists checks two things at once: that the signal came exactly once, and that
    // it carried the very object inserted.
    EXPECT_EQ(added, QList<QSharedPointer<Preset>>{preset});
    EXPECT_EQ(preset->group(), &group);
  }
}

// A preset may be listed in two groups, but group() names just one of them. The first group to
// take it wins, and a later append leaves that pointer alone, yet both groups forward the preset's
// changes.
TEST_F(PresetGroupTest, GroupMembershipAndChangeForwarding) {
  PresetGroup first;
  PresetGroup second;
  const auto preset = namedPreset("p");
  first.appendPreset(preset);
  second.appendPreset(preset);
  EXPECT_EQ(preset->group(), &first);

  int firstChanges = 0;
  int secondChanges = 0;
  QObject::connect(&first, &PresetGroup::presetChanged, [&](QSharedPointer<Preset> p) {
    EXPECT_EQ(p, preset);
    ++firstChanges;
  });
  QObject::connect(&second, &PresetGroup::presetChanged, [&](QSharedPointer<Preset>) { ++secondChanges; });
  emit preset->changed();
  EXPECT_EQ(firstChanges, 1);
  EXPECT_EQ(secondChanges, 1);

  // Taking the preset out of its owner clears group() and stops that group's forwarding. The
  // pointer does not pass to the second group, which still lists the preset and still forwards,
  // hence counts of 1 and 2.
  first.takePreset(preset);
  EXPECT_EQ(preset->group(), nullptr);
  EXPECT_EQ(first.count(), 0);
  emit preset->changed();
  EXPECT_EQ(firstChanges, 1);
  EXPECT_EQ(secondChanges, 2);

  // With group() now null, taking the preset out and appending it again is what makes the second
  // group its owner.
  second.takePreset(preset);
  second.appendPreset(preset);
  EXPECT_EQ(preset->group(), &second);

  const auto survivor = namedPreset("s");
  {
    // The group dies at the end of this block with the preset still in its list. Its destruction
    // has to clear the preset's back pointer, or group() would point at a destroyed object.
    PresetGroup temporary;
    temporary.appendPreset(survivor);
  }
  EXPECT_EQ(survivor->group(), nullptr);
}

// Guards against a reference cycle: a forwarding connection on the preset that held a shared
// pointer to that same preset would keep it alive for good.
TEST_F(PresetGroupTest, ForwardingDoesNotKeepAPresetAlive) {
  QWeakPointer<Preset> weak;
  {
    PresetGroup group;
    auto preset = namedPreset("p");
    // The weak pointer adds no strong reference. Once the local pointer and the group are gone it
    // must read as null.
    weak = preset;
    group.appendPreset(preset);
    // The returned pointer is dropped at once, so the group's removal leaves no strong reference
    // behind except the local one.
    group.takeAt(0);
  }
  EXPECT_TRUE(weak.isNull());
}

// Fixes the order around a removal: the first signal comes while the preset is still listed, the
// second after it has gone. With two presets the handlers therefore see counts of 2 and then 1.
TEST_F(PresetGroupTest, RemovalSignalsSurroundTheRemoval) {
  PresetGroup group;
  const auto a = namedPreset("a");
  const auto b = namedPreset("b");
  group.appendPreset(a);
  group.appendPreset(b);
  std::vector<std::pair<std::string, int>> events;
  QObject::connect(&group, &PresetGroup::presetAboutToBeRemoved, [&](QSharedPointer<Preset> p) {
    EXPECT_EQ(p, a);
    events.emplace_back("about", group.count());
  });
  QObject::connect(&group, &PresetGroup::presetRemoved, [&](QSharedPointer<Preset> p) {
    EXPECT_EQ(p, a);
    events.emplace_back("removed", group.count());
  });
  // This is another object with the same name. Removal goes by identity, so nothing leaves the
  // list and neither signal is sent.
  group.removePreset(namedPreset("a"));
  EXPECT_TRUE(events.empty());
  group.removeAt(0);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"about", 2}, {"removed", 1}}));
  // Unlike takePreset, removeAt leaves the preset's back pointer as it was.
  EXPECT_EQ(a->group(), &group);
  // takeAt hands the preset back without either signal, so the event list keeps its size of 2.
  EXPECT_EQ(group.takeAt(0), b);
  EXPECT_EQ(events.size(), 2u);
}

// The list is a, b, a, so the start index decides which a is found. A negative start counts from
// the end: -1 means index 2, while -10 falls before the list and is held to 0. A start of 3 is
// past the end and finds nothing.
TEST_F(PresetGroupTest, SearchesByIdentityEqualityAndName) {
  PresetGroup group;
  const auto a = namedPreset("a");
  const auto b = namedPreset("b");
  group.setPresets({a, b, a});
  EXPECT_EQ(b->group(), &group);
  struct Case {
    int from;
    int expected;
  };
  for (const Case &c : {Case{0, 0}, Case{1, 2}, Case{-1, 2}, Case{-10, 0}, Case{3, -1}})
    EXPECT_EQ(group.indexOf(a, c.from), c.expected) << c.from;
  // indexOfEqual compares values and finds the separately made "b" at 1; indexOf compares pointers
  // and does not.
  EXPECT_EQ(group.indexOfEqual(namedPreset("b")), 1);
  EXPECT_EQ(group.indexOf(namedPreset("b")), -1);

  // This preset has no Spanish or English name, so the search has to use the same fallback as the
  // displayed name. The match itself respects case: "B" does not find "b".
  const auto german = QSharedPointer<Preset>::create();
  german->setNames({{"de", "Sonne"}, {"fr", "Soleil"}});
  group.appendPreset(german);
  EXPECT_EQ(group.findPreset(QStringLiteral("Sonne"), QStringLiteral("es")), german);
  EXPECT_EQ(group.findPreset(QStringLiteral("b"), QStringLiteral("fr")), b);
  EXPECT_TRUE(group.findPreset(QStringLiteral("B"), QStringLiteral("en")).isNull());
}

TEST_F(PresetGroupTest, GroupElementChildrenAreComparedInLowerCase) {
  QXmlStreamReader reader(QStringLiteral(
      "<group><NAMES><name lang=\"en\">Skin</name></NAMES><readOnly>TRUE</readOnly>"
      "<PROFILE><names><name lang=\"en\">One</name></names><UID>4</UID></PROFILE><extra>1</extra>"
      "<profile><names><name lang=\"en\">Two</name></names></profile></group>"));
  // Moves the reader from the start of the text onto the root element, which fromXml expects to be
  // the current one.
  reader.readNextStartElement();
  std::unique_ptr<PresetGroup> group(PresetGroup::fromXml(reader, true, true));
  ASSERT_FALSE(reader.hasError());
  EXPECT_EQ(group->localizedName(QStringLiteral("en")), QStringLiteral("Skin"));
  EXPECT_TRUE(group->isReadOnly());
  EXPECT_TRUE(group->isBuiltIn());
  EXPECT_EQ(namesOf(*group), (QStringList{"One", "Two"}));
  // Inside a profile the keys keep their case.
  EXPECT_EQ(group->presets().at(0)->uid(), 0);
  // The built-in flag given for the group is handed down to the presets read inside it.
  EXPECT_TRUE(group->presets().at(0)->isBuiltIn());
}

// The second profile has a child element inside its uid, which puts the reader into an error
// state. The first profile stays in the group, the broken one is left out, and the readonly
// element after it is never reached.
TEST_F(PresetGroupTest, APresetWithAnErrorIsNotAppended) {
  QXmlStreamReader reader(QStringLiteral("<group><profile><uid>1</uid></profile><profile><uid>2<x/></uid></"
                                         "profile><readonly>true</readonly></group>"));
  reader.readNextStartElement();
  std::unique_ptr<PresetGroup> group(PresetGroup::fromXml(reader, false, true));
  EXPECT_TRUE(reader.hasError());
  EXPECT_EQ(group->count(), 1);
  EXPECT_FALSE(group->isReadOnly());
}

// A preset file: groups first, then loose presets, under "profiles", without indentation.
QString writeFile(const QList<PresetGroup *> &groups, const QList<QSharedPointer<Preset>> &loose) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Writing to a byte device instead of a string makes the writer add the encoding to the XML
  // declaration, which the round-trip test checks in the opening text.
  QXmlStreamWriter writer(&buffer);
  writer.writeStartDocument();
  writer.writeStartElement(QStringLiteral("profiles"));
  for (const PresetGroup *group : groups)
    group->writeXml(writer);
  for (const auto &preset : loose)
    preset->writeXml(writer);
  writer.writeEndElement();
  writer.writeEndDocument();
  return QString::fromUtf8(bytes);
}

// Results go out through parameters because ASSERT_ macros need a function that returns void. A
// failure there ends this helper but not the calling test.
void readFile(const QString &text, std::vector<std::unique_ptr<PresetGroup>> &groups,
              QList<QSharedPointer<Preset>> &loose) {
  QXmlStreamReader reader(text);
  while (reader.readNextStartElement()) {
    // Going on without skipping leaves the reader inside "profiles", so the next call finds its
    // first child. The other branches consume their element up to its end, which brings the loop
    // to the next sibling.
    if (reader.name() == QLatin1String("profiles"))
      continue;
    if (reader.name() == QLatin1String("group"))
      groups.emplace_back(PresetGroup::fromXml(reader, false, true));
    else if (reader.name() == QLatin1String("profile"))
      loose << Preset::fromXml(reader, false, true);
    else
      reader.skipCurrentElement();
  }
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

TEST_F(PresetGroupTest, AFileWithGroupsAndLoosePresetsRoundTrips) {
  PresetGroup portraits;
  portraits.setName(QStringLiteral("Portraits"), QStringLiteral("en"));
  portraits.setName(QStringLiteral("Porträts"), QStringLiteral("de"));
  portraits.setReadOnly(true);
  const auto soft = namedPreset("Soft", 3);
  soft->params()->setGradFilterEnabled(true);
  soft->paramsBlock(2).bGroupFinishing = true;
  soft->setIcons({{QStringLiteral("builtIn"), QByteArray(":/Style/preset_icons/white-square.svg")}});
  portraits.appendPreset(soft);
  portraits.appendPreset(namedPreset("Crisp", 4));
  PresetGroup mine(QStringLiteral("Mine"));
  const auto older = namedPreset("Older", 9);
  // Version 2 has its own layout that stores a single plain name. The preset comes back with that
  // name under "user" instead of "en", so its group is checked field by field below and not with
  // the equality operator.
  older->setVersion(2);
  mine.appendPreset(older);
  const auto loose = namedPreset("Loose", 11);
  // A layer is written to the file only if its mask has a type, so without this the values of
  // block 3 would be lost.
  loose->params()->mask(3).type = 1;
  loose->paramsBlock(3).bGroupFinishing = true;
  loose->paramsBlock(3).bFinishTemp = true;
  loose->paramsBlock(3).iFinishTemp = 35;

  const QString text = writeFile({&portraits, &mine}, {loose});
  EXPECT_FALSE(text.trimmed().contains(QLatin1Char('\n')));
  EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles><group>")));

  std::vector<std::unique_ptr<PresetGroup>> groups;
  QList<QSharedPointer<Preset>> loosePresets;
  readFile(text, groups, loosePresets);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_TRUE(*groups[0] == portraits);
  // Reading must point the preset at the new group, not just fill the list.
  EXPECT_EQ(groups[0]->presets().at(0)->group(), groups[0].get());
  ASSERT_EQ(groups[1]->count(), 1);
  EXPECT_EQ(groups[1]->localizedName(QStringLiteral("fr")), QStringLiteral("Mine"));
  const auto olderBack = groups[1]->presets().at(0);
  EXPECT_EQ(olderBack->version(), 2);
  EXPECT_EQ(olderBack->uid(), 9);
  EXPECT_EQ(olderBack->name(QStringLiteral("fr")), QStringLiteral("Older"));
  ASSERT_EQ(loosePresets.size(), 1);
  EXPECT_TRUE(*loosePresets.at(0) == *loose);
  EXPECT_EQ(loosePresets.at(0)->paramsBlock(3).iFinishTemp, 35);
  // Written again, the file is the same text.
  EXPECT_EQ(writeFile({groups[0].get(), groups[1].get()}, loosePresets), text);
}

// Setting the state it already has is silent: of the first three calls, just the first expand()
// sends a signal. takeFirst also empties the spy, so the second half counts from zero again.
TEST_F(PresetGroupTest, ExpandedStateIsAnnouncedOnlyWhenItChangesAlsoThroughTheSlot) {
  PresetGroup group(QStringLiteral("G"));
  QSignalSpy status(&group, &ExpandableGroup::statusChanged);
  EXPECT_FALSE(group.isExpanded());
  group.setExpanded(false);
  group.expand();
  group.expand();
  ASSERT_EQ(status.count(), 1);
  EXPECT_TRUE(status.takeFirst().at(0).toBool());
  // Views connect to the state by name.
  ASSERT_TRUE(QMetaObject::invokeMethod(&group, "setExpanded", Q_ARG(bool, false)));
  // The group is collapsed already by the call above, so this one must add no signal. Both calls
  // go through the meta-object and fail if the methods are not invokable by name.
  ASSERT_TRUE(QMetaObject::invokeMethod(&group, "collapse"));
  ASSERT_EQ(status.count(), 1);
  EXPECT_FALSE(status.takeFirst().at(0).toBool());
  EXPECT_FALSE(group.isExpanded());
}

} // namespace
