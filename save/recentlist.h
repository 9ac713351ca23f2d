#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Numbered recent lists in the settings: key "<name>-<k>", index 0 the newest.

// The stored entries, oldest first.
QList<QVariant> readRecentList(const QString &name, int capacity);
// Items oldest first; keeps the newest `capacity` distinct ones and removes the keys past them.
void writeRecentList(int capacity, const QList<QVariant> &items, const QString &name);
