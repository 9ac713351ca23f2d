// Writes faceengine/eyes/eyetemplatedata.cpp to standard output: the drawn eye templates, each as its
// 16-byte header and planes, LZW-coded for the template store. With --preview DIR it also writes every
// plane as a PGM picture into DIR, and it reports each template's coverage on standard error.
//   ninja vtl_faceeyes_templates && bin/vtl_faceeyes_templates > faceengine/eyes/eyetemplatedata.cpp

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "faceengine/eyes/tools/templateartwork.h"

namespace {

// MSB-first bit writer.
class BitWriter {
public:
  void put(std::uint32_t code, int width) {
    for (int i = width - 1; i >= 0; --i) {
      m_byte = static_cast<std::uint8_t>((m_byte << 1) | ((code >> i) & 1u));
      if (++m_bits == 8) {
        bytes.push_back(m_byte);
        m_bits = 0;
        m_byte = 0;
      }
    }
  }
  void flush() {
    if (m_bits > 0)
      bytes.push_back(static_cast<std::uint8_t>(m_byte << (8 - m_bits)));
    m_bits = 0;
  }
  std::vector<std::uint8_t> bytes;

private:
  std::uint8_t m_byte = 0;
  int m_bits = 0;
};

struct Encoded {
  std::vector<std::uint8_t> bytes;
  int widestCode = 9;
  int resets = 0;
};

// The width the decoder reads the j-th code after a reset with: the table then holds 258 + j codes.
int codeWidth(std::uint32_t j) {
  int w = 9;
  while ((258u + j) >= (1u << w))
    ++w;
  return w;
}

// TIFF-style LZW without a leading reset; a reset only when the table would outgrow 16-bit codes.
Encoded lzwEncode(const std::vector<std::uint8_t> &data) {
  Encoded out;
  BitWriter writer;
  std::unordered_map<std::uint32_t, std::uint32_t> table;
  std::uint32_t j = 0;
  auto emit = [&](std::uint32_t code) {
    const int w = codeWidth(j);
    out.widestCode = std::max(out.widestCode, w);
    writer.put(code, w);
    ++j;
  };
  std::uint32_t current = data[0];
  for (std::size_t i = 1; i < data.size(); ++i) {
    const std::uint32_t key = (current << 8) | data[i];
    const auto it = table.find(key);
    if (it != table.end()) {
      current = it->second;
      continue;
    }
    emit(current);
    table.emplace(key, 258u + (j - 1));
    current = data[i];
    if (258u + j >= 65000u) {
      emit(256);
      ++out.resets;
      table.clear();
      j = 0;
    }
  }
  emit(current);
  writer.put(257, codeWidth(j));
  writer.flush();
  out.bytes = writer.bytes;
  return out;
}

struct Template {
  std::string name;
  int width;
  int height;
  std::vector<std::uint8_t> image;
  std::vector<std::uint8_t> mask;
};

void putWord(std::vector<std::uint8_t> &v, std::uint32_t w) {
  for (int i = 0; i < 4; ++i)
    v.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

std::vector<std::uint8_t> decodedForm(const Template &t) {
  std::vector<std::uint8_t> v;
  putWord(v, static_cast<std::uint32_t>(t.width));
  putWord(v, static_cast<std::uint32_t>(t.height));
  putWord(v, t.image.empty() ? 0 : 1);
  putWord(v, t.mask.empty() ? 0 : 1);
  v.insert(v.end(), t.image.begin(), t.image.end());
  v.insert(v.end(), t.mask.begin(), t.mask.end());
  return v;
}

void writePgm(const std::string &path, int w, int h, const std::vector<std::uint8_t> &plane) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return;
  std::fprintf(f, "P5\n%d %d\n255\n", w, h);
  std::fwrite(plane.data(), 1, plane.size(), f);
  std::fclose(f);
}

void report(const Template &t, const Encoded &e) {
  const std::vector<std::uint8_t> &m = t.mask;
  std::size_t covered = 0;
  int top = t.height, bottom = -1, right = -1, peak = 0;
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      const int v = m[static_cast<std::size_t>(y) * t.width + x];
      if (v == 0)
        continue;
      ++covered;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      right = std::max(right, x);
      peak = std::max(peak, v);
    }
  }
  std::fprintf(stderr, "%-14s %3dx%-3d cover %5.1f%% rows %3d-%3d right %3d peak %3d  lzw %6zu bytes, %d bits, %d resets\n",
               t.name.c_str(), t.width, t.height, 100.0 * covered / m.size(), top, bottom, right, peak,
               e.bytes.size(), e.widestCode, e.resets);
}

struct Set {
  const char *symbol;
  std::vector<Template> templates;
};

} // namespace

int main(int argc, char **argv) {
  std::string preview;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--preview") == 0)
      preview = argv[i + 1];

  std::vector<Set> sets = {{"Beauty_LashTemplates", {}},
                           {"Beauty_EyelinerTemplates", {}},
                           {"Beauty_EyeshadowTemplates", {}},
                           {"Beauty_EyeCircleTemplates", {}},
                           {"Beauty_CatchlightTemplates", {}}};
  for (int s = 0; s < 6; ++s)
    sets[0].templates.push_back({"upper" + std::to_string(s + 1), 415, 310, {}, drawUpperLashes(s)});
  for (int s = 0; s < 6; ++s)
    sets[0].templates.push_back({"lower" + std::to_string(s + 1), 415, 310, {}, drawLowerLashes(s)});
  for (int s = 0; s < 6; ++s)
    sets[1].templates.push_back({"liner" + std::to_string(s + 1), 415, 310, {}, drawEyeliner(s)});
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 3; ++k)
      sets[2].templates.push_back(
          {"shadow" + std::to_string(s + 1) + "-" + std::to_string(k), 150, 102, {}, drawEyeshadow(s, k)});
  sets[3].templates.push_back({"circle", 150, 100, {}, drawEyeCircle()});
  for (int t = 0; t < 5; ++t) {
    int w = 0, h = 0;
    catchlightSize(t, &w, &h);
    sets[4].templates.push_back(
        {"catchlight" + std::to_string(t + 1), w, h, drawCatchlightImage(t), drawCatchlightMask(t)});
  }

  std::printf("// Generated by faceengine/eyes/tools/templategenerator.cpp; do not edit.\n"
              "// The drawn eye templates, each LZW-coded after its 16-byte header.\n\n"
              "#include \"faceengine/eyes/eyetemplatestore.h\"\n\nnamespace {\n");
  int id = 0;
  for (Set &set : sets) {
    for (Template &t : set.templates) {
      const Encoded e = lzwEncode(decodedForm(t));
      report(t, e);
      if (!preview.empty()) {
        if (!t.image.empty())
          writePgm(preview + "/" + t.name + "-image.pgm", t.width, t.height, t.image);
        writePgm(preview + "/" + t.name + ".pgm", t.width, t.height, t.mask);
      }
      std::vector<std::uint8_t> block;
      putWord(block, 2);
      putWord(block, static_cast<std::uint32_t>(e.bytes.size()));
      block.insert(block.end(), e.bytes.begin(), e.bytes.end());
      std::printf("\n// %s, %d x %d\nalignas(4) const std::uint8_t kBlock%d[] = {", t.name.c_str(), t.width,
                  t.height, id);
      for (std::size_t i = 0; i < block.size(); ++i)
        std::printf("%s%u,", i % 24 == 0 ? "\n    " : "", block[i]);
      std::printf("\n};\nconst BeautyTemplateEntry kEntry%d = {%zuu, kBlock%d};\n", id, e.bytes.size(), id);
      ++id;
    }
  }
  id = 0;
  for (Set &set : sets) {
    std::printf("\nconst BeautyTemplateEntry *const k%sEntries[] = {", set.symbol + 7);
    for (std::size_t i = 0; i < set.templates.size(); ++i)
      std::printf("%s&kEntry%d", i ? ", " : "", id++);
    std::printf("};\n");
  }
  std::printf("\n} // namespace\n\n");
  for (Set &set : sets)
    std::printf("const BeautyTemplateSet %s = {%zuu, k%sEntries};\n", set.symbol, set.templates.size(),
                set.symbol + 7);
  return 0;
}
