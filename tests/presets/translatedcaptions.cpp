#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Runs the whole test program under a German interface translation, so that the built-in
// graduated-filter captions are translated when their list is first built.
class GermanCaptions : public QTranslator {
public:
  QString translate(const char *context, const char *sourceText, const char *, int) const override {
    if (qstrcmp(context, "QObject") == 0 && qstrcmp(sourceText, "Light Portrait Vignette") == 0)
      return QStringLiteral("Leichte Porträtvignette");
    return QString();
  }
};

class GermanCaptionsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { QCoreApplication::installTranslator(&m_translator); }
  void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

private:
  GermanCaptions m_translator;
};

const ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new GermanCaptionsEnvironment);

} // namespace
