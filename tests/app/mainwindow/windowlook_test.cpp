#include <memory>

#include <QComboBox>
#include <QDir>

#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/programlook.h"
#include "tests/support/textfit.h"

namespace {

// The main window under the program's style sheet and font.
class WindowLookTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    m_look = std::make_unique<ProgramLook>();
    ASSERT_TRUE(m_look->loaded());
    QDir().mkpath(QStringLiteral(VTL_GRAB_DIR));
  }
  void TearDown() override {
    m_window.reset();
    m_look.reset();
    WindowTest::TearDown();
  }

  static void keepGrab(QWidget *widget, const QString &name) {
    EXPECT_TRUE(widget->grab().save(QStringLiteral(VTL_GRAB_DIR "/%1.png").arg(name)));
  }

private:
  std::unique_ptr<ProgramLook> m_look;
};

TEST_F(WindowLookTest, TheOpenPhotosListShowsTheFileNameWhole) {
  TestWindow *window =
      showWindow({photo(QStringLiteral("IMG_2041.jpg")), photo(QStringLiteral("harbour.jpg"))});
  auto *list = window->ui()->openFileBrowser->findChild<QComboBox *>(QStringLiteral("filenameComboBox"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }));
  expectComboTextWhole(list, "open photos");
  EXPECT_EQ(window->ui()->openFileBrowser->height(), 26);
  keepGrab(window->ui()->statusFrame, QStringLiteral("mainwindow-statusbar"));
}

} // namespace
