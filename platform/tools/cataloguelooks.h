#pragma once

#include <string>
#include <vector>

// The looks catalogue that ships with the program: a few groups of our own looks, each look a colour
// mapping written out as a ".cube" file, and the "localize.xml" that names groups and looks in
// English, French, Spanish and German.
struct CatalogueNames {
  const char *en;
  const char *fr;
  const char *es;
  const char *de;
};

enum class CatalogueLookKind {
  WarmFade,
  CoolFade,
  Matte,
  GoldenHour,
  TealOrange,
  Neutral,
  HighContrast,
  RedFilter,
  Sepia,
  Selenium,
  Punch,
  Soft,
  Pastel,
  DeepBlue,
};

struct CatalogueLook {
  const char *fileName;
  CatalogueNames names;
  CatalogueLookKind kind;
};

struct CatalogueGroup {
  CatalogueNames names;
  std::vector<CatalogueLook> looks;
};

const std::vector<CatalogueGroup> &catalogueGroups();

// The mapping of one look on sRGB-encoded colours in 0..1.
void catalogueLookMap(CatalogueLookKind kind, const float in[3], float out[3]);

// The ".cube" text of a look with n points per axis, red varying fastest.
std::string catalogueCubeText(const CatalogueLook &look, int n);

// The "localize.xml" text naming every group and look, with the looks' order within their group.
std::string catalogueXmlText();
