/*
 * Matches look keys with combo rows through one canonical text form, so that two ids of the same
 * built-in look count as equal.
 */
#include "panels/base/lookcombokeys.h"

#include <string>

#include <QComboBox>
#include <QVariant>

#include "platform/looks/builtinlooks.h"

namespace {

std::string canonicalOf(const LutKey &key) {
  return canonicalBuiltinLookId(guidToHex(key));
}

LutKey rowKey(const QComboBox *combo, int row) {
  const QVariant data = combo->itemData(row, Qt::UserRole);
  return data.isNull() ? LutKey() : guidFromHex(data.toString().toStdString());
}

} // namespace

int findLookRow(const QComboBox *combo, const LutKey &key) {
  const std::string wanted = canonicalOf(key);
  for (int row = 0; row < combo->count(); ++row) {
    // A row without data never matches, whatever key is sought.
    if (combo->itemData(row, Qt::UserRole).isNull())
      continue;
    if (canonicalOf(rowKey(combo, row)) == wanted)
      return row;
  }
  return -1;
}

LutKey chosenLookKey(const QComboBox *combo, const LutKey &stored) {
  const int row = combo->currentIndex();
  if (row < 0)
    return stored;
  const LutKey chosen = rowKey(combo, row);
  // The stored key is handed back unchanged when only the id's form differs, so reading the combo
  // does not rewrite it.
  return canonicalOf(chosen) == canonicalOf(stored) ? stored : chosen;
}

void showLookKey(QComboBox *combo, const LutKey &key) {
  const int row = findLookRow(combo, key);
  if (row >= 0)
    combo->setCurrentIndex(row);
  else if (!key.isNone())
    combo->setCurrentIndex(-1);
  else if (combo->currentIndex() < 0 && combo->count() > 0)
    combo->setCurrentIndex(0);
}
