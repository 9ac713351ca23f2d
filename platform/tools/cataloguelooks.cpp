/*
 * Generates a built-in set of colour looks as text: a 3D lookup table in cube format for one look,
 * and an XML list of all groups with their names in four languages. A static table ties each look
 * to a kind. For each grid point, catalogueLookMap sends that kind to the film, monochrome or
 * colour mapping, which chains small helpers on components from 0 to 1. The functions return
 * strings and write no files.
 */
#include "platform/tools/cataloguelooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// The weights add up to 1, so a grey keeps its value.
float luma(const float c[3]) {
  return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// k > 0 steepens the mid-tones towards a smooth S, k < 0 flattens them.
float contrast(float v, float k) {
  // The curve leaves 0, 0.5 and 1 in place. For v = 0.25, s is 0.15625, and k = 0.4 gives 0.2125.
  const float s = v * v * (3.0f - 2.0f * v);
  return clamp01(v + k * (s - v));
}

// Raises the black point to `black` and lowers the white point to `white`.
float fade(float v, float black, float white) {
  // With 0.06 and 0.97, an input of 0.5 becomes 0.515. No clamping is needed while both points lie
  // between 0 and 1.
  return black + v * (white - black);
}

// Scales each component's distance from the luma: 0 gives grey, 1 changes nothing, and more than 1
// saturates until the clamp cuts in.
void chroma(const float in[3], float k, float out[3]) {
  const float y = luma(in);
  for (int i = 0; i < 3; ++i)
    out[i] = clamp01(y + (in[i] - y) * k);
}

// The factors multiply, so black stays black, while a factor above 1 makes bright values clip: at
// 1.05, red is full from about 0.953 up.
void tint(float c[3], float r, float g, float b) {
  c[0] = clamp01(c[0] * r);
  c[1] = clamp01(c[1] * g);
  c[2] = clamp01(c[2] * b);
}

// A grey of value y toned by mixing towards `tone` in the mid-tones only, so black and white stay.
void toned(float y, const float tone[3], float amount, float out[3]) {
  // The weight is 0 at black and white and equals amount at y = 0.5. With amount 1, a mid-grey
  // becomes exactly the tone; at y = 0.9 the weight is 0.36.
  const float weight = amount * 4.0f * y * (1.0f - y);
  for (int i = 0; i < 3; ++i)
    out[i] = clamp01(y + weight * (tone[i] - 0.5f));
}

// Works in the order saturation, tint, contrast, fade. The fade comes last so that contrast cannot
// pull the raised black point down again. TealOrange has no case of its own and uses the default,
// as would a film kind added without one.
void mapFilm(CatalogueLookKind kind, const float in[3], float out[3]) {
  float c[3];
  switch (kind) {
  case CatalogueLookKind::WarmFade:
    chroma(in, 0.9f, c);
    tint(c, 1.05f, 1.0f, 0.9f);
    for (float &v : c)
      v = fade(contrast(v, 0.2f), 0.06f, 0.97f);
    break;
  case CatalogueLookKind::CoolFade:
    chroma(in, 0.9f, c);
    tint(c, 0.92f, 1.0f, 1.06f);
    for (float &v : c)
      v = fade(contrast(v, 0.2f), 0.06f, 0.97f);
    break;
  case CatalogueLookKind::Matte:
    chroma(in, 0.8f, c);
    for (float &v : c)
      v = fade(contrast(v, -0.2f), 0.11f, 0.92f);
    break;
  case CatalogueLookKind::GoldenHour:
    chroma(in, 1.1f, c);
    tint(c, 1.1f, 1.01f, 0.82f);
    for (float &v : c)
      v = contrast(v, 0.25f);
    break;
  default: {
    // Teal shadows and orange highlights, weighted by the pixel's brightness.
    chroma(in, 1.05f, c);
    // Brightness comes from the input, not from the saturated copy. Before the contrast step,
    // black becomes 0, 0.02, 0.07 and white becomes 1, 1, 0.92; at 0.5 both weights are 0.25 and
    // nearly cancel out.
    const float y = luma(in);
    const float shadow = (1.0f - y) * (1.0f - y);
    const float light = y * y;
    c[0] = clamp01(c[0] - 0.06f * shadow + 0.08f * light);
    c[1] = clamp01(c[1] + 0.02f * shadow + 0.02f * light);
    c[2] = clamp01(c[2] + 0.07f * shadow - 0.08f * light);
    for (float &v : c)
      v = contrast(v, 0.2f);
  }
  }
  for (int i = 0; i < 3; ++i)
    out[i] = c[i];
}

void mapMonochrome(CatalogueLookKind kind, const float in[3], float out[3]) {
  const float neutral = luma(in);
  switch (kind) {
  case CatalogueLookKind::Neutral:
    out[0] = out[1] = out[2] = neutral;
    return;
  case CatalogueLookKind::HighContrast:
    // Two passes bend the curve more than one: 0.25 drops to 0.175 and then to about 0.137.
    out[0] = out[1] = out[2] = contrast(contrast(neutral, 0.8f), 0.4f);
    return;
  case CatalogueLookKind::RedFilter: {
    // A red filter darkens blue skies and lightens skin.
    const float y = clamp01(0.62f * in[0] + 0.34f * in[1] + 0.04f * in[2]);
    // The filter weights add up to 1, so a grey arrives here unchanged, while pure blue arrives as
    // only 0.04.
    out[0] = out[1] = out[2] = contrast(y, 0.3f);
    return;
  }
  case CatalogueLookKind::Sepia: {
    const float tone[3] = {0.62f, 0.52f, 0.36f};
    toned(contrast(neutral, 0.15f), tone, 1.0f, out);
    return;
  }
  default: {
    // Used for Selenium, the one kind sent here without its own case. Only the distance of each
    // component from 0.5 matters, so this tone lowers red and raises blue.
    const float tone[3] = {0.45f, 0.49f, 0.58f};
    toned(contrast(neutral, 0.3f), tone, 1.0f, out);
  }
  }
}

void mapColour(CatalogueLookKind kind, const float in[3], float out[3]) {
  float c[3];
  switch (kind) {
  case CatalogueLookKind::Punch:
    chroma(in, 1.3f, c);
    for (float &v : c)
      v = contrast(v, 0.4f);
    break;
  case CatalogueLookKind::Soft:
    chroma(in, 0.88f, c);
    for (float &v : c)
      v = fade(contrast(v, -0.3f), 0.03f, 1.0f);
    break;
  case CatalogueLookKind::Pastel:
    // chroma has clamped the values, so pow never sees a negative base. The exponent lifts the
    // mid-tones: 0.5 becomes about 0.555, and about 0.59 after the fade.
    chroma(in, 0.65f, c);
    for (float &v : c)
      v = fade(std::pow(v, 0.85f), 0.08f, 1.0f);
    break;
  default: {
    // Deepens blues and cyans, leaves warm colours alone.
    chroma(in, 1.1f, c);
    // Measures how far blue exceeds both red and 80 percent of green, so greys and warm colours
    // give 0. For 0.3, 0.5, 0.8 it is 0.4, which takes 0.1 from red and 0.04 from green and adds
    // 0.02 to blue.
    const float blueness = clamp01(in[2] - std::max(in[0], in[1] * 0.8f));
    c[0] = clamp01(c[0] - 0.25f * blueness);
    c[1] = clamp01(c[1] - 0.1f * blueness);
    c[2] = clamp01(c[2] + 0.05f * blueness);
    for (float &v : c)
      v = contrast(v, 0.15f);
  }
  }
  for (int i = 0; i < 3; ++i)
    out[i] = c[i];
}

// Covers what element text needs; quotes are left alone, so the result does not suit attribute
// values. The text must not be null, and UTF-8 bytes pass through unchanged.
std::string escaped(const char *text) {
  std::string result;
  for (const char *p = text; *p != '\0'; ++p) {
    switch (*p) {
    case '&':
      result += "&amp;";
      break;
    case '<':
      result += "&lt;";
      break;
    case '>':
      result += "&gt;";
      break;
    default:
      result += *p;
    }
  }
  return result;
}

std::string namesXml(const CatalogueNames &names, const std::string &indent) {
  const std::pair<const char *, const char *> entries[] = {
      {"en", names.en}, {"fr", names.fr}, {"es", names.es}, {"de", names.de}};
  std::string text = indent + "<names>\n";
  for (const auto &entry : entries)
    text += indent + "  <name lang=\"" + entry.first + "\">" + escaped(entry.second) + "</name>\n";
  return text + indent + "</names>\n";
}

} // namespace

// Built on the first call and kept, so the reference stays valid for callers. The sequence of the
// entries decides their order in the XML.
const std::vector<CatalogueGroup> &catalogueGroups() {
  using K = CatalogueLookKind;
  static const std::vector<CatalogueGroup> groups = {
      {{"Film", "Film", "Película", "Film"},
       {
           {"film-warm-fade.cube",
            {"Warm Fade", "Fondu chaud", "Desvanecido cálido", "Warm verblasst"},
            K::WarmFade},
           {"film-cool-fade.cube",
            {"Cool Fade", "Fondu froid", "Desvanecido frío", "Kühl verblasst"},
            K::CoolFade},
           {"film-matte.cube", {"Matte", "Mat", "Mate", "Matt"}, K::Matte},
           {"film-golden-hour.cube",
            {"Golden Hour", "Heure dorée", "Hora dorada", "Goldene Stunde"},
            K::GoldenHour},
           {"film-teal-orange.cube",
            {"Teal & Orange", "Sarcelle et orange", "Verde azulado y naranja", "Petrol & Orange"},
            K::TealOrange},
       }},
      {{"Black & White", "Noir et blanc", "Blanco y negro", "Schwarzweiß"},
       {
           {"bw-neutral.cube", {"Neutral", "Neutre", "Neutro", "Neutral"}, K::Neutral},
           {"bw-high-contrast.cube",
            {"High Contrast", "Contraste élevé", "Alto contraste", "Hoher Kontrast"},
            K::HighContrast},
           {"bw-red-filter.cube", {"Red Filter", "Filtre rouge", "Filtro rojo", "Rotfilter"}, K::RedFilter},
           {"bw-sepia.cube", {"Sepia", "Sépia", "Sepia", "Sepia"}, K::Sepia},
           {"bw-selenium.cube", {"Selenium", "Sélénium", "Selenio", "Selen"}, K::Selenium},
       }},
      {{"Colour", "Couleur", "Color", "Farbe"},
       {
           {"colour-punch.cube", {"Punch", "Éclatant", "Intenso", "Kräftig"}, K::Punch},
           {"colour-soft.cube", {"Soft", "Doux", "Suave", "Sanft"}, K::Soft},
           {"colour-pastel.cube", {"Pastel", "Pastel", "Pastel", "Pastell"}, K::Pastel},
           {"colour-deep-blue.cube", {"Deep Blue", "Bleu profond", "Azul profundo", "Tiefblau"}, K::DeepBlue},
       }},
  };
  return groups;
}

// Kinds not listed go to mapColour, so a new film or monochrome kind has to be added here as well
// as in its own mapping.
void catalogueLookMap(CatalogueLookKind kind, const float in[3], float out[3]) {
  switch (kind) {
  case CatalogueLookKind::WarmFade:
  case CatalogueLookKind::CoolFade:
  case CatalogueLookKind::Matte:
  case CatalogueLookKind::GoldenHour:
  case CatalogueLookKind::TealOrange:
    mapFilm(kind, in, out);
    return;
  case CatalogueLookKind::Neutral:
  case CatalogueLookKind::HighContrast:
  case CatalogueLookKind::RedFilter:
  case CatalogueLookKind::Sepia:
  case CatalogueLookKind::Selenium:
    mapMonochrome(kind, in, out);
    return;
  default:
    mapColour(kind, in, out);
  }
}

// n must be at least 2, because the step divides by n - 1. The result has n * n * n data lines,
// 35937 for n = 33. The title is written without escaping, so the English name must not contain a
// double quote.
std::string catalogueCubeText(const CatalogueLook &look, int n) {
  std::string text = std::string("TITLE \"") + look.names.en + "\"\n";
  text += "LUT_3D_SIZE " + std::to_string(n) + "\n";
  text += "DOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n\n";
  const float step = 1.0f / static_cast<float>(n - 1);
  char line[96];
  // Red changes fastest and blue slowest, the order the cube format prescribes; swapping the loops
  // would exchange colour axes.
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const float in[3] = {static_cast<float>(r) * step, static_cast<float>(g) * step,
                             static_cast<float>(b) * step};
        float out[3];
        catalogueLookMap(look.kind, in, out);
        // Three values from 0 to 1 take 27 characters with the line break, well within the buffer.
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", static_cast<double>(out[0]),
                      static_cast<double>(out[1]), static_cast<double>(out[2]));
        text += line;
      }
    }
  }
  return text;
}

// The order number restarts at 1 in each group. File names go in unescaped, so those in the table
// must not contain markup characters such as an ampersand.
std::string catalogueXmlText() {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<looks>\n";
  for (const CatalogueGroup &group : catalogueGroups()) {
    text += "  <group>\n" + namesXml(group.names, "    ");
    int order = 1;
    for (const CatalogueLook &look : group.looks) {
      text += "    <look>\n" + namesXml(look.names, "      ");
      text += std::string("      <filename>") + look.fileName + "</filename>\n";
      text += "      <order>" + std::to_string(order++) + "</order>\n    </look>\n";
    }
    text += "  </group>\n";
  }
  return text + "</looks>\n";
}
