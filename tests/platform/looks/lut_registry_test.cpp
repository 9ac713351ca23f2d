// Look ids, the look registries and the table cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/looks/builtinlooks.h"
#include "platform/looks/lookid.h"
#include "platform/looks/lookregistry.h"
#include "platform/params/lutkey.h"
#include "tests/platform/fixtures/platformlogcollector.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

const std::string kIdentity2 = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

void put(const fs::path &path, const std::string &text = kIdentity2) {
  fs::create_directories(path.parent_path());
  writeFileBytes(path.string(), std::vector<unsigned char>(text.begin(), text.end()));
}

} // namespace

TEST(LookIds, Md5OfRelativePaths) {
  // RFC 1321's test suite, and a text that needs two final blocks.
  EXPECT_EQ(lookIdOf(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(lookIdOf("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(lookIdOf("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(lookIdOf("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
  // A path is digested as its UTF-8 bytes.
  EXPECT_EQ(lookIdOf("Output/Vantelo/Couleur/\xC3\x89t\xC3\xA9 chaud.cube"), "f0be525582d505dff0366dd5e14439a6");
}

TEST(LookRegistryScan, RegistersBuiltInsOneLevelBelowEachFolderAndUserLooksAtAnyDepth) {
  TempDir plugin, looks;
  const fs::path lut = plugin.path() / "lut";
  put(lut / "sky" / "Blue.CUBE");
  put(lut / "top.cube");
  put(lut / "foliage" / "green" / "Leaf.cube");
  put(lut / "foliage" / "direct.cube");
  put(lut / "sky" / "deeper" / "hidden.cube");
  put(lut / "sky" / "other.3dl");
  put(looks.path() / "Input" / "Warm" / "a.cube");
  put(looks.path() / "Input" / "a.cube");
  put(looks.path() / "Output" / "Film" / "b.cube");
  put(looks.path() / "Output" / "stray.cube");
  put(looks.path() / "Output" / "Film" / "Warm" / "c.cube");
  // A link back up the tree: followed, it would never end.
  fs::create_directory_symlink(looks.path() / "Output", looks.path() / "Output" / "Film" / "Loop");

  LookRegistry registry(plugin.path().string(), looks.path().string());
  ASSERT_TRUE(registry.scanLookFolders(true));
  ASSERT_TRUE(registry.scanLookFolders(false));
  std::vector<std::string> builtin;
  for (const auto &[id, path] : registry.builtinLooks()) {
    EXPECT_EQ(id, lookIdOf(path));
    builtin.push_back(path);
  }
  std::sort(builtin.begin(), builtin.end());
  // A file directly in the foliage folder is listed through "." and, from the top level, the folder itself.
  EXPECT_EQ(builtin,
            (std::vector<std::string>{"./top.cube", "foliage/../top.cube", "foliage/./direct.cube",
                                      "foliage/direct.cube", "foliage/green/Leaf.cube", "sky/Blue.CUBE"}));
  // The user's folders are registered at every depth, as the look browsers offer them, and also through
  // "." as one level below.
  std::vector<std::string> custom;
  for (const auto &[id, path] : registry.customLooks()) {
    EXPECT_EQ(id, lookIdOf(path));
    custom.push_back(path);
  }
  std::sort(custom.begin(), custom.end());
  EXPECT_EQ(custom, (std::vector<std::string>{"Input/./a.cube", "Input/Warm/a.cube", "Input/a.cube",
                                              "Output/./stray.cube", "Output/Film/Warm/c.cube",
                                              "Output/Film/b.cube", "Output/stray.cube"}));
  const std::vector<std::string> names = registry.customLutNames();
  EXPECT_EQ(names.size(), 7u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  TempDir empty;
  LookRegistry none((empty.path() / "missing").string(), (empty.path() / "missing").string());
  EXPECT_FALSE(none.scanLookFolders(true));
  EXPECT_TRUE(none.customLutNames().empty());
}

TEST(LookRegistryLoad, CachesTablesAndSkipsUnreadableLooks) {
  TempDir plugin, looks;
  put(looks.path() / "Input" / "Warm" / "a.cube");
  put(looks.path() / "Input" / "Warm" / "gone.cube");
  put(looks.path() / "Input" / "Warm" / "broken.cube", "LUT_3D_SIZE 2\n0 0 0\n");
  LookRegistry registry(plugin.path().string(), looks.path().string());
  registry.scanLookFolders(false);

  const std::string id = lookIdOf("Input/Warm/a.cube");
  const auto first = registry.lookById(id, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size, 2);
  // Served from the cache after the file is gone, and by its 16-byte key too.
  fs::remove(looks.path() / "Input" / "Warm" / "a.cube");
  EXPECT_EQ(registry.lookById(id, false), first);
  EXPECT_EQ(registry.lookByKey(guidFromHex(id), false), first);
  EXPECT_EQ(registry.cachedCount(), 1u);

  fs::remove(looks.path() / "Input" / "Warm" / "gone.cube");
  EXPECT_EQ(registry.lookById(lookIdOf("Input/Warm/gone.cube"), false), nullptr);
  EXPECT_EQ(registry.lookById(lookIdOf("Input/Warm/a.cube"), true), first)
      << "the cache serves either registry";
  EXPECT_EQ(registry.lookById(lookIdOf("nothing.cube"), false), nullptr);
  EXPECT_EQ(registry.lookByKey(LutKey{}, false), nullptr);

  {
    const PlatformLogCollector log;
    EXPECT_EQ(registry.lookById(lookIdOf("Input/Warm/broken.cube"), false), nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_TRUE(log.has({"broken.cube"}));
  }
  EXPECT_EQ(registry.cachedCount(), 1u);
}

TEST(LookRegistryLoad, AnUnreadableLookIsReadAgainOnlyOnceItsFileChanges) {
  TempDir plugin, looks;
  const fs::path broken = looks.path() / "Input" / "Warm" / "broken.cube";
  put(broken, "LUT_3D_SIZE 2\n0 0 0\n");
  LookRegistry registry(plugin.path().string(), looks.path().string());
  registry.scanLookFolders(false);
  const std::string id = lookIdOf("Input/Warm/broken.cube");

  const PlatformLogCollector log;
  for (int correction = 0; correction < 3; ++correction) {
    EXPECT_EQ(registry.lookById(id, false), nullptr);
  }
  EXPECT_EQ(log.messages().size(), 1u) << "one warning for a file that stays as it is";

  // The user mends the file: it is read again and loads.
  put(broken);
  const auto mended = registry.lookById(id, false);
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->size, 2);
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST(LookRegistryLoad, ConcurrentRequestsReadALookOnce) {
  TempDir plugin, looks;
  for (int i = 0; i < 8; ++i) {
    put(looks.path() / "Output" / "Set" / ("l" + std::to_string(i) + ".cube"));
  }
  LookRegistry registry(plugin.path().string(), looks.path().string());
  registry.scanLookFolders(false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 8; ++i) {
          ASSERT_NE(registry.lookById(lookIdOf("Output/Set/l" + std::to_string(i) + ".cube"), false),
                    nullptr);
        }
      }
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  EXPECT_EQ(registry.cachedCount(), 8u);
}

TEST(LookRegistryLoad, ACacheFullOfLooksLetsGoOfTheOnesUsedLongestAgo) {
  // A look browser renders every look of a large folder through one platform: the cache must not keep
  // them all. Here the budget is three tables of two points.
  TempDir plugin, looks;
  const auto id = [](int i) { return lookIdOf("Output/Set/l" + std::to_string(i) + ".cube"); };
  for (int i = 0; i < 12; ++i) {
    put(looks.path() / "Output" / "Set" / ("l" + std::to_string(i) + ".cube"));
  }
  LookRegistry registry(plugin.path().string(), looks.path().string());
  registry.scanLookFolders(false);
  registry.setCacheBudget(3 * 8 * 3 * sizeof(float));

  const auto inUse = registry.lookById(id(0), false);
  ASSERT_NE(inUse, nullptr);
  registry.lookById(id(1), false);
  // The photo's look, used again between the others, and then removed from the folder.
  for (int i = 2; i < 12; ++i) {
    ASSERT_NE(registry.lookById(id(i), false), nullptr);
    ASSERT_NE(registry.lookById(id(1), false), nullptr);
    if (i == 2) {
      fs::remove(looks.path() / "Output" / "Set" / "l1.cube");
    }
  }
  EXPECT_LE(registry.cachedCount(), 3u);
  // A table a correction holds stays cached, as does the look used last.
  EXPECT_EQ(registry.lookById(id(0), false), inUse);
  EXPECT_NE(registry.lookById(id(1), false), nullptr);
  EXPECT_NE(registry.lookById(id(11), false), nullptr);
}

TEST(BuiltinLooks, EveryFixedIdFindsItsGeneratedFile) {
  LookRegistry registry(VTL_PLUGIN_DIR, "");
  ASSERT_TRUE(registry.scanLookFolders(true));
  for (const BuiltinLookFile &file : builtinLookFiles()) {
    const auto byFixedId = registry.lookById(file.fixedId, true);
    ASSERT_NE(byFixedId, nullptr) << file.relativePath;
    EXPECT_EQ(byFixedId->size, 33);
    EXPECT_EQ(registry.lookById(lookIdOf(file.relativePath), true), byFixedId) << file.relativePath;
    EXPECT_EQ(registry.lookByKey(guidFromHex(file.fixedId), true), byFixedId);
  }
}
