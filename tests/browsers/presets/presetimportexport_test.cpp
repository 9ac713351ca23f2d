/*
 * Exports and imports presets through the panel, with the file dialogs and the name collision
 * dialog replaced by prepared answers. A test sets the answers, selects the row that decides what
 * is exported or where an import goes, and calls exportPreset() or importPreset(). It then checks
 * the files, the groups, the warnings and the count of appEventGenerated, which stays unchanged
 * when the action fails or is cancelled. The answers must be set before the call, because the
 * dialogs are opened inside it.
 */
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTranslator>

#include "browsers/presets/dropnamecollisiondialog.h"
#include "presets/presetfile.h"
#include "tests/browsers/presets/presetwidgetfixture.h"

// Outside any namespace, as the resource initialiser requires.
static void initTranslations() {
  // Registers the compiled-in translations by hand. This is needed when they are linked from a
  // static library, where the linker may leave out a resource initialiser that nothing refers to.
  Q_INIT_RESOURCE(translations);
}

namespace {

class PresetImportExportTest : public PresetWidgetFixture {
protected:
  void SetUp() override {
    PresetWidgetFixture::SetUp();
    // The panel exists before a test's first line, so a signal spy can be attached to it at once.
    makeWidget();
  }

  // The export dialog answers with `path` and remembers what it was offered.
  void answerSave(const QString &path) {
    // The path is captured by value, because the function runs later, inside exportPreset(). An
    // empty path stands for a cancelled dialog.
    PresetDialogs::getSaveFileName = [this, path](QWidget *, const QString &, const QString &suggested,
                                                  const QString &) {
      m_suggested = suggested;
      return path;
    };
  }
  // The answer stays in force until the next call, so each new file to import needs its own.
  void answerOpen(const QString &path) {
    PresetDialogs::getOpenFileName = [path](QWidget *, const QString &, const QString &, const QString &) {
      return path;
    };
  }
  // The collision dialog answers in turn with each result (and new name) of the list.
  void answerCollisions(const QList<QPair<int, QString>> &answers) {
    m_answers = answers;
    PresetDialogs::exec = [this](QDialog &dialog) {
      ++m_dialogs;
      // With no answers left the result is 0, the value of QDialog::Rejected. An unexpected dialog
      // therefore ends instead of blocking the test, and still shows in m_dialogs.
      if (m_answers.isEmpty())
        return 0;
      const QPair<int, QString> answer = m_answers.takeFirst();
      // A null string leaves the proposed name alone. An empty string that is not null would be
      // typed in.
      if (!answer.second.isNull())
        dialog.findChild<QLineEdit *>(QStringLiteral("newNameLineEdit"))->setText(answer.second);
      return answer.first;
    };
  }

  // The file goes into a folder named "import", the one expected later as the remembered folder.
  QString importFile(const QString &name, const QByteArray &content) {
    const QString path = tempPath(QStringLiteral("import/") + name);
    writeText(path, content);
    return path;
  }

  // The profiles stand directly under the root, in no group. Uids count up from firstUid, so three
  // names with the default get 200, 201 and 202. The description "imported" is the mark by which a
  // test sees that the file's contents have arrived.
  static QByteArray looseDocument(const QStringList &names, int firstUid = 200) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles>");
    int uid = firstUid;
    for (const QString &name : names)
      text += profileXml(name, uid++, QStringLiteral("imported"));
    return (text + QStringLiteral("</profiles>")).toUtf8();
  }

  QString m_suggested;
  QList<QPair<int, QString>> m_answers;
  int m_dialogs = 0;
};

TEST_F(PresetImportExportTest, ExportsThePresetTheGroupOrTheEditedPreset) {
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  const QSharedPointer<Preset> beach = preset(QStringLiteral("Travel"), QStringLiteral("Beach"));

  selectInList(row(QStringLiteral("Travel"), QStringLiteral("Beach")));
  answerSave(tempPath(QStringLiteral("one.preset")));
  m_widget->exportPreset();
  PresetFile one(tempPath(QStringLiteral("one.preset")), 0, true);
  ASSERT_EQ(one.presets().size(), 1);
  // Compares values, since the preset read back is a new object.
  EXPECT_TRUE(*one.presets().first() == *beach);
  EXPECT_TRUE(m_suggested.endsWith(QStringLiteral("/Beach.preset")));

  selectInList(row(QStringLiteral("Family")));
  answerSave(tempPath(QStringLiteral("group.PRESET")));
  m_widget->exportPreset();
  // The suffix is matched by case: ".PRESET" does not count as ".preset", so the extension is
  // added and the file is called group.PRESET.preset.
  PresetFile group(tempPath(QStringLiteral("group.PRESET.preset")), 0, true);
  ASSERT_EQ(group.groups().size(), 1);
  // The local variable named group hides the fixture's method, hence this->.
  EXPECT_TRUE(*group.groups().first() == *this->group(QStringLiteral("Family")));
  // The groups come as plain pointers that the test must delete, while loose presets are held by
  // shared pointers.
  qDeleteAll(group.groups());

  // The edited preset of the photo: in no group, so nothing is selected.
  auto edited = QSharedPointer<Preset>::create();
  edited->setNames({{QStringLiteral("en"), QStringLiteral("Beach")},
                    {QStringLiteral("fr"), QStringLiteral("Plage")},
                    {QStringLiteral("user"), QStringLiteral("Sea/Side")}});
  edited->setReadOnly(true);
  edited->setBuiltIn(true);
  m_widget->setCurrentPreset(edited);
  // The exports above followed the selection, so it must be empty for the edited preset to be
  // taken.
  ASSERT_TRUE(list()->selectionModel()->selectedIndexes().isEmpty());
  answerSave(tempPath(QStringLiteral("edited.preset")));
  m_widget->exportPreset();
  // The suggestion uses one name, the English one here, while in the file the suffix is added to
  // each of the three.
  EXPECT_TRUE(m_suggested.endsWith(QStringLiteral("/Beach - edited.preset")));
  PresetFile third(tempPath(QStringLiteral("edited.preset")), 0, true);
  ASSERT_EQ(third.presets().size(), 1);
  const QSharedPointer<Preset> read = third.presets().first();
  EXPECT_EQ(read->names().value(QStringLiteral("en")), QStringLiteral("Beach - edited"));
  EXPECT_EQ(read->names().value(QStringLiteral("fr")), QStringLiteral("Plage - edited"));
  EXPECT_EQ(read->names().value(QStringLiteral("user")), QStringLiteral("Sea/Side - edited"));
  // Both flags were set on the preset in memory and are cleared in the file.
  EXPECT_FALSE(read->isReadOnly());
  EXPECT_FALSE(read->isBuiltIn());
  EXPECT_EQ(events.count(), 3);
}

TEST_F(PresetImportExportTest, TheSuggestedFileNameCannotLeaveTheFolder) {
  const QSharedPointer<Preset> beach = preset(QStringLiteral("Travel"), QStringLiteral("Beach"));
  beach->setNames({{QStringLiteral("user"), QStringLiteral("../../etc/passwd")}});
  selectInList(row(QStringLiteral("Travel"), QStringLiteral("../../etc/passwd")));
  // Cancels the dialog: the test needs the suggested path, not a file.
  answerSave(QString());
  m_widget->exportPreset();
  const QString name = m_suggested.section(QLatin1Char('/'), -1);
  // The "/x" is a dummy file name, so that both sides are cut down to their folder in the same
  // way. A "../" left in the suggestion would make the folders differ.
  EXPECT_EQ(
      QFileInfo(m_suggested).absolutePath(),
      QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/x"))
          .absolutePath());
  EXPECT_FALSE(name.contains(QLatin1Char('/')));
  EXPECT_TRUE(name.endsWith(QStringLiteral(".preset")));
}

TEST_F(PresetImportExportTest, AFailedExportIsReportedAndNotCounted) {
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  selectInList(row(QStringLiteral("Family")));
  // The parent folder does not exist, so the file cannot be opened for writing.
  answerSave(tempPath(QStringLiteral("no-such-folder/out.preset")));
  m_widget->exportPreset();
  EXPECT_EQ(m_warnings.size(), 1);
  EXPECT_EQ(events.count(), 0);
}

TEST_F(PresetImportExportTest, LoosePresetsGoToTheSelectedWritableGroupOrImportedPresets) {
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  answerOpen(importFile(QStringLiteral("loose.preset"), looseDocument({QStringLiteral("Dunes")})));
  selectInList(row(QStringLiteral("Family")));
  m_widget->importPreset();
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))).last(), QStringLiteral("Dunes"));

  // A read-only group, then a preset row: the imported-presets group, made once.
  answerOpen(importFile(QStringLiteral("more.preset"), looseDocument({QStringLiteral("Cliffs")}, 300)));
  selectInList(row(QStringLiteral("Built In")));
  m_widget->importPreset();
  answerOpen(importFile(QStringLiteral("again.preset"), looseDocument({QStringLiteral("Caves")}, 400)));
  // Travel is writable, yet the selected row is a preset and not the group, so the import does not
  // go there.
  selectInList(row(QStringLiteral("Travel"), QStringLiteral("Beach")));
  m_widget->importPreset();
  EXPECT_EQ(presetNames(group(QStringLiteral("Imported Presets"))),
            (QStringList{QStringLiteral("Cliffs"), QStringLiteral("Caves")}));
  // filter() matches parts of names, so a second group such as "Imported Presets 2" would be
  // counted too.
  EXPECT_EQ(groupNames().filter(QStringLiteral("Imported Presets")).size(), 1);
  EXPECT_EQ(events.count(), 3);
  // The stored folder is in canonical form, so the expected one has to be resolved as well, in
  // case the temporary path contains a symbolic link.
  EXPECT_EQ(QSettings().value(QStringLiteral("presetSavePath")).toString(),
            QFileInfo(tempPath(QStringLiteral("import"))).canonicalFilePath());
  // Written to the presets folder like every user group.
  EXPECT_TRUE(readText(presetFile(QStringLiteral("Imported Presets.preset"))).contains("Caves"));
}

TEST_F(PresetImportExportTest, GroupsAreAppendedWithClashingNamesRenamed) {
  // The four profiles are filled in by a single arg() call, which replaces the markers in one pass
  // and does not search the inserted text for further markers.
  const QByteArray document =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles>"
          "<group><names><name lang=\"user\">Travel</name></names><readonly>true</readonly>%1</group>"
          "<group><names><name lang=\"user\">Tra/vel</name></names>%2</group>"
          "<group><names><name lang=\"user\">Favorites</name></names>%3</group>%4</profiles>")
          .arg(profileXml(QStringLiteral("Alps"), 500), profileXml(QStringLiteral("Fjords"), 501),
               profileXml(QStringLiteral("Lakes"), 502), profileXml(QStringLiteral("Loose"), 503))
          .toUtf8();
  answerOpen(importFile(QStringLiteral("groups.preset"), document));
  const int before = m_manager->groups().size();
  m_widget->importPreset();
  const QStringList names = groupNames();
  // The new groups stand at the end, so mid(before) cuts out exactly these three. "Favorites" is
  // renamed although nothing is starred here: the name is kept for the group of favourites.
  ASSERT_EQ(names.size(), before + 3);
  // "Tra/vel 2" would share the file of the "Travel 2" imported with it.
  EXPECT_EQ(names.mid(before), (QStringList{QStringLiteral("Travel 2"), QStringLiteral("Tra/vel 3"),
                                            QStringLiteral("Favorites 2")}));
  EXPECT_EQ(presetNames(group(QStringLiteral("Travel 2"))), QStringList{QStringLiteral("Alps")});
  // The file marks this group as read-only, but the import makes it writable.
  EXPECT_FALSE(group(QStringLiteral("Travel 2"))->isReadOnly());
  // Groups only: the loose preset is not imported.
  EXPECT_TRUE(m_manager->findPreset(QStringLiteral("Loose")).isNull());
}

TEST_F(PresetImportExportTest, AnUnreadableFileIsReportedAndCreatesNothing) {
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  const QStringList before = groupNames();
  // Three kinds of failure: no file at all, XML that breaks off inside a tag, and well-formed XML
  // with a foreign root element. The files are written while this list is built, before the first
  // import.
  for (const QString &path :
       {tempPath(QStringLiteral("missing.preset")),
        importFile(QStringLiteral("broken.preset"), QByteArray("<profiles><profile><na")),
        importFile(QStringLiteral("foreign.xml"), QByteArray("<html><body/></html>"))}) {
    answerOpen(path);
    m_widget->importPreset();
  }
  EXPECT_EQ(m_warnings.size(), 3);
  EXPECT_EQ(events.count(), 0);
  // Not even an empty "Imported Presets" group is left behind.
  EXPECT_EQ(groupNames(), before);
}

TEST_F(PresetImportExportTest, NameClashesAreResolvedThroughTheDialog) {
  answerOpen(
      importFile(QStringLiteral("clash.preset"),
                 looseDocument({QStringLiteral("Beach"), QStringLiteral("City"), QStringLiteral("Auto")})));
  // The clashes are with presets of other groups than this target: names are compared across the
  // whole store.
  selectInList(row(QStringLiteral("Family")));
  // Beach: change the name to one the store has, so the first free number is added. City: overwrite.
  // Auto is read-only: Overwrite brings the dialog back, then a new name.
  answerCollisions({{DropNameCollisionDialog::ChangeName, QStringLiteral("Kids")},
                    {DropNameCollisionDialog::Overwrite, QString()},
                    {DropNameCollisionDialog::Overwrite, QString()},
                    {DropNameCollisionDialog::ChangeName, QStringLiteral("Auto Copy")}});
  // Fetched before the import, to show that Overwrite fills this same object instead of replacing
  // it.
  const QSharedPointer<Preset> city = preset(QStringLiteral("Travel"), QStringLiteral("City"));
  QSignalSpy cityChanged(city.data(), &Preset::changed);
  m_widget->importPreset();
  // One dialog for Beach, one for City and two for Auto.
  EXPECT_EQ(m_dialogs, 4);
  // City is missing from the target because its contents went into the existing preset in Travel.
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))),
            (QStringList{QStringLiteral("Portrait"), QStringLiteral("Kids"), QStringLiteral("Kids 1"),
                         QStringLiteral("Auto Copy")}));
  EXPECT_EQ(city->description(), QStringLiteral("imported"));
  EXPECT_EQ(city->group(), group(QStringLiteral("Travel")));
  // City keeps its uid 2, although the file gave it 201.
  EXPECT_EQ(city->uid(), 2);
  // The overwrite is announced once as a whole, not once per changed property.
  EXPECT_EQ(cityChanged.count(), 1);
  EXPECT_TRUE(readText(presetFile(QStringLiteral("Travel.preset"))).contains("imported"));
  EXPECT_FALSE(preset(QStringLiteral("Built In"), QStringLiteral("Auto"))->description() ==
               QStringLiteral("imported"));
}

TEST_F(PresetImportExportTest, CancellingAClashAbandonsTheRest) {
  answerOpen(
      importFile(QStringLiteral("cancel.preset"),
                 looseDocument({QStringLiteral("City"), QStringLiteral("Beach"), QStringLiteral("Fresh")})));
  // The answers meet the clashes in file order: City is overwritten, then Beach cancels.
  answerCollisions(
      {{DropNameCollisionDialog::Overwrite, QString()}, {DropNameCollisionDialog::Cancel, QString()}});
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  m_widget->importPreset();
  // What was done before the cancel stays done.
  EXPECT_EQ(preset(QStringLiteral("Travel"), QStringLiteral("City"))->description(),
            QStringLiteral("imported"));
  // Fresh clashes with nothing, but it comes after the cancelled preset and is therefore not
  // reached.
  EXPECT_TRUE(m_manager->findPreset(QStringLiteral("Fresh")).isNull());
  EXPECT_EQ(events.count(), 0);
}

} // namespace

namespace {

TEST_F(PresetImportExportTest, TheEditedSuffixIsInTheInterfaceLanguage) {
  initTranslations();
  const struct {
    const char *language;
    QString suffix;
  } cases[] = {{"en", QStringLiteral(" - edited")},
               {"fr", QStringLiteral(" - modifié")},
               {"es", QStringLiteral(" - editado")},
               {"de", QStringLiteral(" - bearbeitet")}};
  auto edited = QSharedPointer<Preset>::create();
  edited->setNames({{QStringLiteral("user"), QStringLiteral("Mine")}});
  m_widget->setCurrentPreset(edited);
  for (const auto &c : cases) {
    QTranslator translator;
    ASSERT_TRUE(
        translator.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(c.language))))
        << c.language;
    // The panel was built before this translator was installed, so the suffix must be translated
    // at the time of the export.
    QCoreApplication::installTranslator(&translator);
    // One file per language, so that a pass cannot read the result of an earlier one.
    answerSave(tempPath(QStringLiteral("edited-%1.preset").arg(QLatin1String(c.language))));
    m_widget->exportPreset();
    // Removed before the next pass, so that a single translator is in force at a time.
    QCoreApplication::removeTranslator(&translator);
    PresetFile read(tempPath(QStringLiteral("edited-%1.preset").arg(QLatin1String(c.language))), 0, true);
    ASSERT_EQ(read.presets().size(), 1) << c.language;
    EXPECT_EQ(read.presets().first()->name(), QStringLiteral("Mine") + c.suffix) << c.language;
  }
}

} // namespace
