#pragma once

#include <QString>

// Puts the looks catalogue that ships with the program into a user's looks folder, where the look
// folder scanner and the platform's look registry find it.
class LookCatalogueInstaller {
public:
  // Copies the catalogue folder `source` to `target` as a whole: the copy is made in a hidden folder
  // beside the target and renamed into place, so the target is either the complete catalogue or absent.
  // Nothing is written when the target already exists: that is an earlier copy or a folder of the
  // user's. False, with a warning in the log, when the source holds no catalogue or the copy fails.
  static bool install(const QString &source, const QString &target);

  // Where the program keeps its catalogue, and the folder of the user's looks it goes to.
  static QString shippedCatalogueFolder();
  static QString installedCatalogueFolder();
};
