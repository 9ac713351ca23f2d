// Quality harness of the correction engine: reference photos, degraded copies, and the mean
// CIEDE2000 difference to the reference of the uncorrected copy, our engine with the defaults of a
// new parameter set (automatic strength on), ImageMagick's -auto-level -auto-gamma and, when
// installed, RawTherapee's automatic exposure. Run with the reference folder as argument
// (default: python3-skimage's data folder).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <png.h>

#include "bench/support/benchsupport.h"
#include "bench/support/defaultengineblock.h"
#include "engines/api/vtlcoreparam.h"
#include "engines/common/cielab.h"
#include "engines/common/srgb.h"
#include "engines/correction/correctionengine.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb; // red, green, blue, 8 bits
};

bool readPng(const std::string &path, Picture *out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string &path, const Picture &picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

double meanDeltaE(const Picture &a, const Picture &b) {
  if (a.width != b.width || a.height != b.height) {
    return -1.0;
  }
  double sum = 0.0;
  const std::size_t n = static_cast<std::size_t>(a.width) * a.height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t *p = &a.rgb[3 * i];
    const std::uint8_t *q = &b.rgb[3 * i];
    sum += vtlengine::ciede2000(vtlengine::srgbToLab(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0),
                                vtlengine::srgbToLab(q[0] / 255.0, q[1] / 255.0, q[2] / 255.0));
  }
  return sum / static_cast<double>(n);
}

std::uint8_t toByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

Picture mapPixels(const Picture &in, const std::function<void(double *)> &fn) {
  Picture out = in;
  for (std::size_t i = 0; i < out.rgb.size(); i += 3) {
    double c[3] = {in.rgb[i] / 255.0, in.rgb[i + 1] / 255.0, in.rgb[i + 2] / 255.0};
    fn(c);
    for (int k = 0; k < 3; ++k) {
      out.rgb[i + k] = toByte(c[k]);
    }
  }
  return out;
}

Picture exposure(const Picture &in, double ev) {
  const double gain = std::exp2(ev);
  return mapPixels(in, [=](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = vtlengine::linearToSrgb(
          static_cast<float>(std::min(1.0, vtlengine::srgbToLinear(static_cast<float>(c[k])) * gain)));
    }
  });
}

Picture cast(const Picture &in, double r, double b) {
  // Luminance-neutral illuminant change in linear light.
  const double norm = 1.0 / (0.2126 * r + 0.7152 + 0.0722 * b);
  const double gains[3] = {r * norm, norm, b * norm};
  return mapPixels(in, [&](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = vtlengine::linearToSrgb(
          static_cast<float>(std::min(1.0, vtlengine::srgbToLinear(static_cast<float>(c[k])) * gains[k])));
    }
  });
}

Picture haze(const Picture &in) {
  return mapPixels(in, [](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = 0.5 * c[k] + 0.25;
    }
  });
}

Picture noise(const Picture &in) {
  std::mt19937 random(12345);
  std::normal_distribution<double> gauss(0.0, 8.0 / 255.0);
  return mapPixels(in, [&](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] += gauss(random);
    }
  });
}

Picture correctWithEngine(vtlengine::CorrectionEngine &engine, const Picture &in, VTLCOREPARAM params) {
  Picture out = in;
  vtlengine::ImageView view;
  vtlengine::makeImageView(out.rgb.data(), out.width, out.height, out.width * 3, vtlengine::FormatRgb8,
                           &view);
  vtlengine::EngineProfile *profile = engine.analyse(&view);
  engine.apply(view, *profile, reinterpret_cast<std::uint8_t *>(&params));
  delete profile;
  return out;
}

Picture correctWithTool(const std::string &dir, const Picture &in, const std::string &tool) {
  const std::string input = dir + "/in.png";
  const std::string output = dir + "/out.png";
  std::remove(output.c_str());
  Picture out;
  if (!writePng(input, in)) {
    return out;
  }
  std::vector<std::string> command;
  if (tool == "imagemagick") {
    command = {benchsupport::kImageMagick, input, "-auto-level", "-auto-gamma", output};
  } else {
    command = {"rawtherapee-cli", "-q", "-Y", "-a", "-o", output, "-n", "-p", dir + "/auto.pp3", "-c", input};
  }
  if (benchsupport::runProgram(command, true)) {
    readPng(output, &out);
  }
  return out;
}

const char *const kDefaultFolder = "/usr/lib/python3/dist-packages/skimage/data";

// Says why there is nothing to show.
int noReferences(const std::string &folder) {
  std::fprintf(stderr,
               "no reference photo could be read from %s (python3-skimage: scripts/install-bench-deps.sh)\n",
               folder.c_str());
  return 1;
}

} // namespace

// With --stages: the difference each stage alone makes to every undegraded and degraded
// reference, to see where a correction helps or harms. Returns how many references were read.
int printStages(const std::string &folder, const char *const *names, int count);

int main(int argc, char **argv) {
  if (argc > 1 && std::string(argv[1]) == "--stages") {
    const char *stageNames[] = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
                                "ihc.png"};
    const std::string folder = argc > 2 ? argv[2] : kDefaultFolder;
    return printStages(folder, stageNames, 5) > 0 ? 0 : noReferences(folder);
  }
  const std::string folder = argc > 1 ? argv[1] : kDefaultFolder;
  const char *names[] = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
                         "ihc.png",       "retina.jpg",  "rocket.jpg"};
  const std::filesystem::path privateFolder = benchsupport::makePrivateFolder("vtl-quality");
  if (privateFolder.empty()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const std::string dir = privateFolder.string();
  {
    FILE *profile = std::fopen((dir + "/auto.pp3").c_str(), "w");
    if (profile != nullptr) {
      std::fputs("[Version]\nAppVersion=5.9\nVersion=349\n\n[Exposure]\nAuto=true\nClip=0.02\n", profile);
      std::fclose(profile);
    }
  }
  const bool haveImageMagick = benchsupport::haveProgram(benchsupport::kImageMagick);
  const bool haveRawTherapee = benchsupport::haveProgram("rawtherapee-cli");

  struct Degradation {
    const char *name;
    std::function<Picture(const Picture &)> make;
  };
  const std::vector<Degradation> degradations = {
      {"none", [](const Picture &p) { return p; }},
      {"-1.5 EV", [](const Picture &p) { return exposure(p, -1.5); }},
      {"-0.75 EV", [](const Picture &p) { return exposure(p, -0.75); }},
      {"+0.75 EV", [](const Picture &p) { return exposure(p, 0.75); }},
      {"warm cast", [](const Picture &p) { return cast(p, 1.3, 0.7); }},
      {"cool cast", [](const Picture &p) { return cast(p, 0.75, 1.3); }},
      {"haze", [](const Picture &p) { return haze(p); }},
      {"noise 8", [](const Picture &p) { return noise(p); }},
  };
  const char *columns[] = {"uncorrected", "engine", "engine+tint", "imagemagick", "rawtherapee"};
  std::map<std::string, std::map<std::string, std::vector<double>>> results;
  int measured = 0;

  vtlengine::CorrectionEngine engine;
  VTLCOREPARAM withTint = defaultEngineBlock();
  withTint.bAbnormalTintRemoval = 1;
  withTint.fTintScale = 1.0f;
  for (const char *name : names) {
    Picture reference;
    const std::string path = folder + "/" + name;
    bool ok = false;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
      ok = readPng(path, &reference);
    } else {
      // JPEG references go through ImageMagick into PNG first.
      ok = haveImageMagick &&
           benchsupport::runProgram({benchsupport::kImageMagick, path, dir + "/ref.png"}, true) &&
           readPng(dir + "/ref.png", &reference);
    }
    if (!ok) {
      std::fprintf(stderr, "skipping %s\n", name);
      continue;
    }
    for (const Degradation &d : degradations) {
      const Picture copy = d.make(reference);
      results[d.name]["uncorrected"].push_back(meanDeltaE(reference, copy));
      results[d.name]["engine"].push_back(
          meanDeltaE(reference, correctWithEngine(engine, copy, defaultEngineBlock())));
      results[d.name]["engine+tint"].push_back(
          meanDeltaE(reference, correctWithEngine(engine, copy, withTint)));
      if (haveImageMagick) {
        const Picture out = correctWithTool(dir, copy, "imagemagick");
        if (out.width > 0) {
          results[d.name]["imagemagick"].push_back(meanDeltaE(reference, out));
        }
      }
      if (haveRawTherapee) {
        const Picture out = correctWithTool(dir, copy, "rawtherapee");
        if (out.width == reference.width) {
          results[d.name]["rawtherapee"].push_back(meanDeltaE(reference, out));
        }
      }
    }
    std::fprintf(stderr, "measured %s\n", name);
    ++measured;
  }
  if (measured == 0) {
    benchsupport::removeFolder(privateFolder);
    return noReferences(folder);
  }
  std::printf("%-10s", "mean dE00");
  for (const char *c : columns) {
    std::printf(" %12s", c);
  }
  std::printf("\n");
  for (const Degradation &d : degradations) {
    std::printf("%-10s", d.name);
    for (const char *c : columns) {
      const std::vector<double> &v = results[d.name][c];
      if (v.empty()) {
        std::printf(" %12s", "-");
        continue;
      }
      double sum = 0.0;
      for (double x : v) {
        sum += x;
      }
      std::printf(" %12.2f", sum / v.size());
    }
    std::printf("\n");
  }
  benchsupport::removeFolder(privateFolder);
  return 0;
}

int printStages(const std::string &folder, const char *const *names, int count) {
  int readCount = 0;
  vtlengine::CorrectionEngine engine;
  struct Stage {
    const char *name;
    std::function<void(VTLCOREPARAM &)> set;
  };
  auto only = [](std::function<void(VTLCOREPARAM &)> f) {
    return [f](VTLCOREPARAM &p) {
      const VTLCOREPARAM d = defaultEngineBlock();
      std::memset(&p, 0, sizeof p);
      p.bEnabled = 1;
      p.eTintMode = 1;
      p.iMaxStrength = d.iMaxStrength;
      p.fSharpenScale = d.fSharpenScale;
      p.iContrast = d.iContrast;
      f(p);
    };
  };
  const Stage stages[] = {
      {"defaults", [](VTLCOREPARAM &p) { p = defaultEngineBlock(); }},
      {"exposure", only([](VTLCOREPARAM &p) {
         p.bUseAutomaticStrengthSelection = 1;
         p.bUseFAE = 1;
       })},
      {"expo+black", only([](VTLCOREPARAM &p) {
         p.bUseAutomaticStrengthSelection = 1;
         p.bUseFAE = 1;
         p.iBlackEnhancement = 12;
       })},
      {"contrast", only([](VTLCOREPARAM &p) { p.bContrast = 1; })},
      {"sharpen", only([](VTLCOREPARAM &p) { p.bSharpen = 1; })},
      {"dynrange", only([](VTLCOREPARAM &p) { p.bDynamicRange = 1; })},
      {"tint", only([](VTLCOREPARAM &p) {
         p.bAbnormalTintRemoval = 1;
         p.fTintScale = 1.0f;
       })},
  };
  for (int i = 0; i < count; ++i) {
    Picture reference;
    if (!readPng(folder + "/" + names[i], &reference)) {
      std::fprintf(stderr, "skipping %s\n", names[i]);
      continue;
    }
    ++readCount;
    for (const char *deg : {"none", "-1.5", "-0.75", "+0.75", "warm", "cool", "haze"}) {
      Picture copy = reference;
      if (std::string(deg) == "-1.5")
        copy = exposure(reference, -1.5);
      if (std::string(deg) == "warm")
        copy = cast(reference, 1.3, 0.7);
      if (std::string(deg) == "-0.75")
        copy = exposure(reference, -0.75);
      if (std::string(deg) == "cool")
        copy = cast(reference, 0.75, 1.3);
      if (std::string(deg) == "+0.75")
        copy = exposure(reference, 0.75);
      if (std::string(deg) == "haze")
        copy = haze(reference);
      std::printf("%-20s %-5s unc %5.2f", names[i], deg, meanDeltaE(reference, copy));
      for (const Stage &s : stages) {
        VTLCOREPARAM p;
        s.set(p);
        Picture out = copy;
        vtlengine::ImageView view;
        vtlengine::makeImageView(out.rgb.data(), out.width, out.height, out.width * 3, vtlengine::FormatRgb8,
                                 &view);
        vtlengine::EngineProfile *profile = engine.analyse(&view);
        engine.apply(view, *profile, reinterpret_cast<std::uint8_t *>(&p));
        std::printf("  %s %5.2f", s.name, meanDeltaE(reference, out));
        if (std::string(s.name) == "exposure")
          std::printf("(S%d)", p.iStrength);
        delete profile;
      }
      std::printf("\n");
    }
  }
  return readCount;
}
