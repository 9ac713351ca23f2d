/*
 * Takes a snapshot of the machine from sysconf, QSysInfo, QLocale and the Qt screens. gather()
 * stamps the time and then fills the fields one after another. The two public static helpers work
 * on their arguments alone, so they give results without the real screens or kernel.
 */
#include "usage/systeminfo.h"

#include <cmath>
#include <cstdlib>

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>

#include "usage/usageclock.h"

namespace {

QList<SystemInfo::Screen> currentScreens() {
  QList<SystemInfo::Screen> screens;
  // A process without a GUI application (a test, a server) has no displays to report.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return screens;
  for (const QScreen *screen : QGuiApplication::screens())
    screens.append({screen->geometry(), screen->devicePixelRatio()});
  return screens;
}

} // namespace

std::vector<DisplayGeometry> SystemInfo::displayEdges(const QList<Screen> &screens) {
  std::vector<DisplayGeometry> edges;
  for (const Screen &screen : screens) {
    const QRect &g = screen.geometry;
    // Only the size is scaled. A 1280x720 screen at (1920, 0) with ratio 1.5 gives 1920 + 1920 =
    // 3840 and 0 + 1080 = 1080. A ratio of zero or less counts as 1.
    const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    edges.push_back({g.x() + static_cast<int>(std::lround(g.width() * ratio)),
                     g.y() + static_cast<int>(std::lround(g.height() * ratio))});
  }
  return edges;
}

// Numbers not reached stay 0: "5.15.153-generic" gives "5.15 SP: 0.0 Build: 153", and text with no
// leading digit gives "0.0 SP: 0.0 Build: 0".
std::string SystemInfo::osVersionFromKernelRelease(const std::string &release) {
  unsigned long numbers[3] = {0, 0, 0};
  const char *position = release.c_str();
  for (int i = 0; i < 3; ++i) {
    char *end = nullptr;
    // strtoul alone would also accept leading blanks or a sign.
    if (*position < '0' || *position > '9')
      break;
    numbers[i] = std::strtoul(position, &end, 10);
    position = end;
    if (*position != '.')
      break;
    ++position;
  }
  return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) +
         " SP: 0.0 Build: " + std::to_string(numbers[2]);
}

void SystemInfo::gather() {
  ts = UsageClock::nowNanoseconds();

  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  cpuCount = processors > 0 ? static_cast<int>(processors) : 0;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // The shift turns bytes into MiB: 4194304 pages of 4096 bytes give 16384. Widening first keeps
  // the product from overflowing a 32-bit long.
  if (pages > 0 && pageSize > 0)
    ramTotal = (static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)) >> 20;

  osName = QSysInfo::prettyProductName().toStdString();
  osVersion = osVersionFromKernelRelease(QSysInfo::kernelVersion().toStdString());
  osBits = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? 64 : 32;

  // Names in the locale's own language; an answer of nothing keeps what was there.
  const QLocale locale = QLocale::system();
  QString country = locale.nativeCountryName();
  if (country.isEmpty() && locale.country() != QLocale::AnyCountry)
    country = QLocale::countryToString(locale.country());
  if (!country.isEmpty())
    localeCountry = country.toStdString();
  QString language = locale.nativeLanguageName();
  if (language.isEmpty() && locale.language() != QLocale::C)
    language = QLocale::languageToString(locale.language());
  if (!language.isEmpty())
    localeLanguage = language.toStdString();

  displays = displayEdges(currentScreens());
}
