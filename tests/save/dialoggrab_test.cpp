/*
 * Renders the save, name collision and job dialogs to PNG files, once per language, and checks
 * that their control texts fit. SetUp registers the resources, builds the program look and
 * installs the translator, so a dialog built in the test body comes up styled and translated. A
 * test first stores settings or writes files, then constructs its dialog and passes it to grab(),
 * changing widgets between grabs to show further states.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>

#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "save/jobdialog.h"
#include "save/savefilecollisiondialog.h"
#include "save/savefiledialog.h"
#include "tests/save/memorycredentialstore.h"
#include "tests/save/savefixture.h"
#include "tests/support/programlook.h"
#include "tests/support/textfit.h"

// Q_INIT_RESOURCE must not be used inside a namespace, so this stands outside the anonymous one.
static void registerProgramResources() {
  Q_INIT_RESOURCE(images);
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// The dialogs as the program shows them in the language of the parameter, grabbed to look at; every
// grab also checks that no combo box or button cuts its text.
class DialogGrabTest : public SaveTest, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    SaveTest::SetUp();
    // The .qm file loaded below is read from these resources, so they must be registered first.
    registerProgramResources();
    m_look = std::make_unique<ProgramLook>();
    ASSERT_TRUE(m_look->loaded());
    ASSERT_TRUE(
        m_language.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(GetParam()))));
    // Installed before a dialog exists, because texts translated during construction would
    // otherwise stay in the source language.
    QCoreApplication::installTranslator(&m_language);
    QDir().mkpath(VTL_GRAB_DIR);
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&m_language);
    m_look.reset();
  }
  // Showing the dialog and processing events lets layout and styling settle before the picture is
  // taken. The name and language form the file name: "jobdialog" in "fr" gives jobdialog-fr.png,
  // so each grab within a test needs its own name.
  static void grab(QWidget &dialog, const char *name) {
    dialog.show();
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(
        QStringLiteral(VTL_GRAB_DIR "/%1-%2.png").arg(QLatin1String(name), QLatin1String(GetParam()))));
    expectControlTextsWhole(&dialog, std::string(name) + " " + GetParam());
  }
  std::unique_ptr<ProgramLook> m_look;
  QTranslator m_language;
};

TEST_P(DialogGrabTest, SaveDialog) {
  QSettings().setValue("iSaveLocationOption", 1);
  QSettings().setValue("sCustomSaveLocation", QStringLiteral("/home/anna/Pictures/Corrected trip"));
  QSettings().setValue("bSubFolder", true);
  QSettings().setValue("iPresetFileNameOption", 1);
  QSettings().setValue("sCustomName", QStringLiteral("Coast"));
  QSettings().setValue("bResize", true);
  const QList<SharedVtlImage> photos = {
      makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/IMG_2041.CR2"))),
      makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/harbour.jpg"))),
      makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/chelsea.png")))};
  SaveFileDialog dialog(photos, nullptr);
  grab(dialog, "savefiledialog");
  // The source photo's own folder, whose entry has descenders.
  dialog.findChild<QComboBox *>("saveLocation")->setCurrentIndex(0);
  grab(dialog, "savefiledialog-samefolder");
}

TEST_P(DialogGrabTest, CollisionDialog) {
  // The file has to exist before the dialog opens, so that there is a real collision to show.
  writeMarker(path("out/harbour_Vantelo.jpg"));
  SaveFileCollisionDialog dialog(path("out/harbour_Vantelo.jpg"));
  grab(dialog, "savefilecollisiondialog");
  // Made as narrow as it lets itself be, the dialog still shows its buttons' captions whole.
  dialog.resize(1, dialog.height());
  grab(dialog, "savefilecollisiondialog-narrowest");
  // The typed name is that of the existing file without its extension, so the click brings up the
  // answer to a name already taken.
  dialog.findChild<QLineEdit *>("newNameLineEdit")->setText(QStringLiteral("harbour_Vantelo"));
  dialog.findChild<QPushButton *>("changeNameButton")->click();
  grab(dialog, "savefilecollisiondialog-taken");
}

TEST_P(DialogGrabTest, JobDialog) {
  // Mode 0 is the specified folder. The folder is stored both as a list entry and as the last
  // choice, since a last choice found neither in the list nor on disk comes up empty.
  QSettings().setValue("outputMode", 0);
  QSettings().setValue("lastOutputFolders-0", QStringLiteral("/home/anna/Pictures/School 2026/Corrected"));
  QSettings().setValue("lastChosenOutputFolder", QStringLiteral("/home/anna/Pictures/School 2026/Corrected"));
  QSettings().setValue("bUpload36pix", true);
  QSettings().setValue("last36PixUserName", QStringLiteral("anna.lab"));
  PresetGroup group;
  group.setName(QStringLiteral("Portraits"), QStringLiteral("en"));
  QSharedPointer<Preset> preset(new Preset());
  preset->setNames({{QStringLiteral("en"), QStringLiteral("Studio Soft Light")}});
  group.setPresets({preset});
  // The store works on this local map through a pointer, so the map has to outlive it; the store
  // is taken down at the end of the test.
  QMap<QString, QString> secrets{{QStringLiteral("last36PixPassword"), QStringLiteral("pw")}};
  CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>(&secrets));
  JobDialog dialog(QStringLiteral("/home/anna/Pictures/School 2026"), {&group}, true);
  grab(dialog, "jobdialog");
  // An empty upload field shows its placeholder apart from typed text.
  const QPalette order = dialog.findChild<QLineEdit *>("upload36pixOrderIDLineEdit")->palette();
  EXPECT_NE(order.color(QPalette::PlaceholderText), order.color(QPalette::Text));
  // With the upload off, the cleared relative folder name is what leaves the form incomplete.
  dialog.findChild<QCheckBox *>("bUpload36pix_CheckBox")->setChecked(false);
  dialog.findChild<QLineEdit *>("outputFolderLineEdit")->clear();
  dialog.findChild<QRadioButton *>("outRelativeFolderRadioButton")->setChecked(true);
  grab(dialog, "jobdialog-incomplete");
  CredentialStore::setInstance(nullptr);
}

// Each value selects a language_%1.qm translation and ends the PNG names, so a new language needs
// its .qm file in the resources.
INSTANTIATE_TEST_SUITE_P(Languages, DialogGrabTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
