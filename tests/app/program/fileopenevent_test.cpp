#include <gtest/gtest.h>

#include <QFileOpenEvent>
#include <QSignalSpy>

#include "singleinstance/application/vtlapplication.h"

namespace {

// The desktop never sends this event on Linux; the path is kept so that the window opens what arrives.
TEST(FileOpenEvent, PostedEventBecomesAnOpenRequest) {
  auto *app = qobject_cast<VTLApplication *>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  QSignalSpy requests(app, &VTLApplication::requestOpenFile);
  QCoreApplication::postEvent(app, new QFileOpenEvent(QStringLiteral("/photos/a.jpg")));
  QCoreApplication::processEvents();
  ASSERT_EQ(requests.count(), 1);
  EXPECT_EQ(requests.first().first().toString(), QStringLiteral("/photos/a.jpg"));
}

} // namespace
