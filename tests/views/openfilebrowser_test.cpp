/*
 * Drives an OpenFileBrowserWidget through its calls and child widgets and checks what the user
 * sees and which signals come out. A Browser looks up the combo box and the counter label once.
 * Tests then fill the list with setOpenFiles, whose second argument chooses between replacing
 * (false) and appending (true), and move with setCurrentFileIndex. Signal spies tell a rebuild,
 * which has to stay silent, from a change of the current entry, which has to send a request.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "views/openfilebrowserwidget.h"

namespace {

struct Browser {
  Browser() {
    // findChild matches on object name and type and gives null when nothing fits, so renaming
    // either widget in the form breaks these tests.
    list = widget.findChild<QComboBox *>(QStringLiteral("filenameComboBox"));
    counter = widget.findChild<QLabel *>(QStringLiteral("fileslabel"));
  }
  OpenFileBrowserWidget widget;
  QComboBox *list = nullptr;
  QLabel *counter = nullptr;
};

} // namespace

TEST(OpenFileBrowser, ShowsThePositionAndTheFullPathOfTheCurrentFile) {
  Browser browser;
  ASSERT_TRUE(browser.list && browser.counter);
  // Connected before the list is filled, so that a request sent while the entries go in would be
  // counted.
  QSignalSpy requests(&browser.widget, &OpenFileBrowserWidget::requestSetCurrentFileIndex);
  browser.widget.setOpenFiles({QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")}, false);
  EXPECT_EQ(requests.size(), 0) << "rebuilding sends no request";
  EXPECT_EQ(browser.list->count(), 2);
  EXPECT_EQ(browser.list->itemText(1), QStringLiteral("b.jpg"));
  browser.widget.setCurrentFileIndex(1);
  // The index counts from zero and the label from one: index 1 of two files reads "2 of 2".
  EXPECT_EQ(browser.counter->text(), QStringLiteral("2 of 2"));
  EXPECT_EQ(browser.list->toolTip(), QStringLiteral("/photos/b.jpg"));
}

TEST(OpenFileBrowser, AppendingKeepsTheEntriesAndTheirToolTips) {
  Browser browser;
  browser.widget.setOpenFiles({QStringLiteral("/a/1.jpg"), QStringLiteral("/a/2.jpg")}, false);
  browser.widget.setOpenFiles(
      {QStringLiteral("/b/3.jpg"), QStringLiteral("/b/4.jpg"), QStringLiteral("/b/5.jpg")}, true);
  const QStringList expected = {"/a/1.jpg", "/a/2.jpg", "/b/3.jpg", "/b/4.jpg", "/b/5.jpg"};
  ASSERT_EQ(browser.list->count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(browser.list->itemData(i, Qt::ToolTipRole).toString(), expected[i]) << i;
  // Appending three files to two leaves the first entry current, so only the total changes.
  EXPECT_EQ(browser.counter->text(), QStringLiteral("1 of 5"));
}

TEST(OpenFileBrowser, AnEmptyListHasNoCounterAndIgnoresIndices) {
  Browser browser;
  browser.widget.setOpenFiles({QStringLiteral("/a/1.jpg")}, false);
  browser.widget.setOpenFiles({}, false);
  EXPECT_TRUE(browser.counter->text().isEmpty());
  QSignalSpy requests(&browser.widget, &OpenFileBrowserWidget::requestSetCurrentFileIndex);
  // Index 0 is already out of range for an empty list, so the call must neither select an entry
  // nor send a request.
  browser.widget.setCurrentFileIndex(0);
  EXPECT_EQ(requests.size(), 0);
  EXPECT_EQ(browser.list->currentIndex(), -1);
}

TEST(OpenFileBrowser, ChoosingTheCurrentEntryAgainOnlyReportsTheChoice) {
  Browser browser;
  browser.widget.setOpenFiles({QStringLiteral("/a/1.jpg"), QStringLiteral("/a/2.jpg")}, false);
  browser.widget.setCurrentFileIndex(1);
  QSignalSpy chosen(&browser.widget, &OpenFileBrowserWidget::filenameComboBoxChanged);
  QSignalSpy requests(&browser.widget, &OpenFileBrowserWidget::requestSetCurrentFileIndex);
  // What a user's pick in the open list sends.
  emit browser.list->activated(1);
  EXPECT_EQ(chosen.size(), 1);
  EXPECT_EQ(requests.size(), 0);
  // Unlike the pick above, this changes the current index, and that is what sends the request,
  // with the new index 0 as its argument.
  browser.list->setCurrentIndex(0);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests.at(0).at(0).toInt(), 0);
}

// The list is rebuilt whole whenever photos are closed; the photo that stays current keeps its entry,
// also when no new current index follows (other photos closed around it).
TEST(OpenFileBrowser, ARebuiltListKeepsTheCurrentFileCurrent) {
  Browser browser;
  browser.widget.setOpenFiles({"/a/1.jpg", "/a/2.jpg", "/a/3.jpg", "/a/4.jpg"}, false);
  browser.widget.setCurrentFileIndex(2);
  QSignalSpy requests(&browser.widget, &OpenFileBrowserWidget::requestSetCurrentFileIndex);
  // The current file /a/3.jpg moves from index 2 to index 1, so it has to be found again by its
  // path; keeping the old index would point past the end.
  browser.widget.setOpenFiles({"/a/2.jpg", "/a/3.jpg"}, false);
  EXPECT_EQ(requests.size(), 0) << "rebuilding sends no request";
  EXPECT_EQ(browser.list->currentText(), QStringLiteral("3.jpg"));
  EXPECT_EQ(browser.counter->text(), QStringLiteral("2 of 2"));
  EXPECT_EQ(browser.list->toolTip(), QStringLiteral("/a/3.jpg"));
  // Without the current file the list starts at its first entry, as before.
  browser.widget.setOpenFiles({"/a/1.jpg", "/a/2.jpg"}, false);
  EXPECT_EQ(requests.size(), 0);
  EXPECT_EQ(browser.list->currentIndex(), 0);
  EXPECT_EQ(browser.counter->text(), QStringLiteral("1 of 2"));
}

TEST(OpenFileBrowser, TheButtonsRequestPages) {
  Browser browser;
  QSignalSpy next(&browser.widget, &OpenFileBrowserWidget::requestNextPage);
  QSignalSpy previous(&browser.widget, &OpenFileBrowserWidget::requestPreviousPage);
  QTest::mouseClick(browser.widget.findChild<QWidget *>(QStringLiteral("nextButton")), Qt::LeftButton);
  QTest::mouseClick(browser.widget.findChild<QWidget *>(QStringLiteral("previousButton")), Qt::LeftButton);
  EXPECT_EQ(next.size(), 1);
  EXPECT_EQ(previous.size(), 1);
}
