/*
 * Shows the new-preset dialog once per language under the program's look, saves a picture of it
 * and has its control texts checked for being cut off. The fixture puts look and translation in
 * place before a test builds its dialog.
 */
#include <memory>

#include <QApplication>
#include <QDir>
#include <QTranslator>

#include "presets/views/newpresetdialog.h"
#include "tests/presets/views/presetviewsfixture.h"
#include "tests/support/programlook.h"
#include "tests/support/textfit.h"

// Stays outside the unnamed namespace, because Q_INIT_RESOURCE declares the initialiser in the
// scope around it.
static void registerLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

namespace {

// The new-preset dialog under the program's style sheet and font, in the language of the parameter, with
// no group of the user's yet: the group box offers "My Presets".
class NewPresetDialogLookTest : public PresetViewsFixture,
                                public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    registerLookResources();
    m_look = std::make_unique<ProgramLook>();
    ASSERT_TRUE(m_look->loaded());
    ASSERT_TRUE(
        m_language.load(QStringLiteral(":/translations/language_%1.qm").arg(QLatin1String(GetParam()))));
    // Installed before the test constructs the dialog, so that texts looked up during construction
    // are already translated.
    QCoreApplication::installTranslator(&m_language);
    loadManager();
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&m_language);
    m_look.reset();
    PresetViewsFixture::TearDown();
  }

  std::unique_ptr<ProgramLook> m_look;
  QTranslator m_language;
};

TEST_P(NewPresetDialogLookTest, ShowsTheGroupWhole) {
  NewPresetDialog dialog(m_manager.get(), true);
  dialog.show();
  QApplication::processEvents();
  QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  // The language is part of the file name, as in newpresetdialog-fr.png, so one run does not
  // overwrite another's picture.
  EXPECT_TRUE(dialog.grab().save(QStringLiteral(VTL_GRAB_DIR "/newpresetdialog-%1.png").arg(GetParam())));
  expectControlTextsWhole(&dialog, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, NewPresetDialogLookTest, ::testing::Values("en", "fr", "es", "de"));

} // namespace
