#include "save/recentlist.h"

#include <QSettings>

namespace {

QString entryKey(const QString &name, int index) {
  return QStringLiteral("%1-%2").arg(name).arg(index);
}

} // namespace

QList<QVariant> readRecentList(const QString &name, int capacity) {
  const QSettings settings;
  QList<QVariant> items;
  for (int k = capacity - 1; k >= 0; --k) {
    const QVariant value = settings.value(entryKey(name, k));
    if (!value.isNull())
      items.append(value);
  }
  return items;
}

void writeRecentList(int capacity, const QList<QVariant> &items, const QString &name) {
  // Newest first, each value once: a folder chosen twice is listed once, at its newest place.
  QList<QVariant> newestFirst;
  for (int i = items.size() - 1; i >= 0 && newestFirst.size() < capacity; --i) {
    if (!items[i].isNull() && !newestFirst.contains(items[i]))
      newestFirst.append(items[i]);
  }
  QSettings settings;
  for (int k = 0; k < capacity; ++k) {
    // Keys past the list go, so that removed entries do not come back.
    if (k < newestFirst.size())
      settings.setValue(entryKey(name, k), newestFirst[k]);
    else
      settings.remove(entryKey(name, k));
  }
}
