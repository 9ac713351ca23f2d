#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <memory>

#include "app/raweditor/raweditorwindow.h"
#include "document/openfilemanager.h"
#include "document/vtlimage.h"
#include "environment/environment.h"
#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Small DNG originals and an editor over them, with the process's RAW library as the program loads it.
class RawEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    QSettings().clear();
    Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
    Environment::setRawEngineHandle(processRawLibrary(VTL_PLUGIN_DIR));
  }

  void TearDown() override {
    delete m_editor.data();
    m_originals.clear();
    QApplication::processEvents();
    Environment::setRawEngineHandle(nullptr);
  }

  QString dng(const QString &name, const rawtest::DngSpec &spec = rawtest::DngSpec()) {
    const QString path = QString::fromStdString(m_root.file(name.toStdString()));
    EXPECT_TRUE(rawtest::writeDng(path.toStdString(), spec));
    return path;
  }

  QList<SharedVtlImage> originals(int count) {
    for (int i = 0; i < count; ++i) {
      rawtest::DngSpec spec;
      spec.neutral[0] = 0.4 + 0.1 * i;
      m_originals.append(makeSharedVtlImage(new VtlImage(dng(QStringLiteral("IMG_%1.dng").arg(i)))));
    }
    return m_originals;
  }

  // Shows the editor over the originals and waits until the start photo's copy can be edited.
  RawEditorWindow *openEditor(const QList<SharedVtlImage> &images, int start = 0) {
    m_editor = new RawEditorWindow();
    m_editor->setImagesToEdit(images, start >= 0 ? images.at(start) : SharedVtlImage());
    m_editor->resize(1027, 659);
    m_editor->show();
    if (start >= 0)
      waitForCurrent(start);
    return m_editor;
  }

  // Waits until the copy at `index` is current and on display.
  bool waitForCurrent(int index) {
    const SharedVtlImage copy = m_editor->openFileManager()->openImages().value(index);
    return QTest::qWaitFor([&] { return m_editor->currentImage() == copy && m_editor->shownImage() == copy; },
                           20000);
  }

  SharedVtlImage copyAt(int index) const { return m_editor->openFileManager()->openImages().value(index); }

  TempDir m_root;
  QList<SharedVtlImage> m_originals;
  QPointer<RawEditorWindow> m_editor;
};
