/*
 * Drives the collision dialog through its child widgets, found by object name, against marker
 * files in the fixture's temporary folder. The tests read the suggested name, press buttons, and
 * check the result code and the requestChangeName signal. The suggestion is there as soon as the
 * dialog is built, so the files that should count as taken must be written before it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "save/savefilecollisiondialog.h"
#include "tests/save/savefixture.h"

namespace {

class CollisionDialogTest : public SaveTest {
protected:
  QLineEdit *nameEdit(SaveFileCollisionDialog &dialog) {
    return dialog.findChild<QLineEdit *>("newNameLineEdit");
  }
  QPushButton *button(SaveFileCollisionDialog &dialog, const char *name) {
    return dialog.findChild<QPushButton *>(name);
  }
};

TEST_F(CollisionDialogTest, SuggestsTheFirstFreeNumberedName) {
  writeMarker(path("out/a_Vantelo.jpg"));
  // The plain name and -1 are both taken, so the count goes on to -2.
  writeMarker(path("out/a_Vantelo-1.jpg"));
  SaveFileCollisionDialog dialog(path("out/a_Vantelo.jpg"));
  EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("a_Vantelo-2"));
  EXPECT_EQ(dialog.findChild<QLabel *>("conflictingFileName")->text(), QStringLiteral("a_Vantelo.jpg"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Files already exist"));
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

TEST_F(CollisionDialogTest, ChangeNameRefusesATakenNameAndGivesTheFullNewPath) {
  writeMarker(path("out/a_Vantelo.jpg"));
  writeMarker(path("out/taken.jpg"));
  SaveFileCollisionDialog dialog(path("out/a_Vantelo.jpg"));
  QSignalSpy changed(&dialog, &SaveFileCollisionDialog::requestChangeName);
  // A child widget reports itself visible only while its window is shown, so the checks on the
  // error label need the dialog on screen.
  dialog.show();
  auto *error = dialog.findChild<QLabel *>("conflictingFileErrorMessage");
  EXPECT_FALSE(error->isVisible());

  // A refused name leaves the dialog open without a signal, so the same dialog can go on to the
  // second, free name.
  nameEdit(dialog)->setText(QStringLiteral("taken"));
  button(dialog, "changeNameButton")->click();
  EXPECT_TRUE(error->isVisible());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(changed.isEmpty());

  nameEdit(dialog)->setText(QStringLiteral("free"));
  button(dialog, "changeNameButton")->click();
  EXPECT_EQ(dialog.result(), SaveFileCollisionDialog::ChangeNameResult);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.first().first().toString(), path("out/free.jpg"));
}

TEST_F(CollisionDialogTest, EmptyNameCannotBeChosenAndUnsafeCharactersCannotBeTyped) {
  writeMarker(path("out/a.jpg"));
  SaveFileCollisionDialog dialog(path("out/a.jpg"));
  dialog.show();
  nameEdit(dialog)->clear();
  EXPECT_FALSE(button(dialog, "changeNameButton")->isEnabled());
  // Typed keys pass the validator one by one: the slash and the colon are dropped and x, y and z
  // remain.
  QTest::keyClicks(nameEdit(dialog), QStringLiteral("x/y:z"));
  EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("xyz"));
  EXPECT_TRUE(button(dialog, "changeNameButton")->isEnabled());
  // Text set past the validator still cannot leave the folder.
  QSignalSpy changed(&dialog, &SaveFileCollisionDialog::requestChangeName);
  nameEdit(dialog)->setText(QStringLiteral("../elsewhere"));
  button(dialog, "changeNameButton")->click();
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(CollisionDialogTest, ButtonsAndEscapeGiveTheirResults) {
  writeMarker(path("out/a.jpg"));
  // The numbers are the dialog's result codes. The name change has its own test, since it needs a
  // new name first.
  const std::pair<const char *, int> cases[] = {
      {"cancelButton", 0}, {"keepBothButton", 1}, {"replaceExistingButton", 3}};
  for (const auto &[name, expected] : cases) {
    SaveFileCollisionDialog dialog(path("out/a.jpg"));
    dialog.show();
    button(dialog, name)->click();
    EXPECT_EQ(dialog.result(), expected) << name;
  }
  SaveFileCollisionDialog dialog(path("out/a.jpg"));
  // The answer has to be set up before exec(), which does not return until the dialog closes; the
  // timer behind it fires in exec()'s own event loop.
  answerNextModal<SaveFileCollisionDialog>(
      [](SaveFileCollisionDialog *shown) { QTest::keyClick(shown, Qt::Key_Escape); });
  EXPECT_EQ(dialog.exec(), 0);
}

TEST_F(CollisionDialogTest, ACallersReservedPathCountsAsTaken) {
  writeMarker(path("out/a.jpg"));
  // This file is never written. Only the caller's predicate reports it as taken, so a suggestion
  // of a-2 proves that the predicate was asked.
  const QString reserved = path("out/a-1.jpg");
  SaveFileCollisionDialog dialog(path("out/a.jpg"), nullptr,
                                 [&](const QString &p) { return p == reserved || QFileInfo::exists(p); });
  EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("a-2"));
}

} // namespace
