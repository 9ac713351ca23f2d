/*
 * Checks the image writer and SafeFileReplacer on real files in temporary folders, looking at what
 * is left on disk after a success, a refusal, an injected failure or a change to the photo in
 * mid-write. The usual path is to write a source JPEG, keep its bytes, request a write over it,
 * and then compare the bytes and list what else lies in the folder. The failAt hook of a request
 * is called with the step the writer has reached, and serves both to make a step fail and to alter
 * the folder at that moment. The replacer is also driven directly, in the order begin, fill the
 * temporary file, then commit or discard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/io/imagewriter.h"
#include "platform/io/safefilereplacer.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

using namespace writertest;

namespace {

// Orientation 6 means the stored pixels need a quarter turn, which is why the 48x32 sources are
// paired with upright 32x48 images. After a rewrite the maker has to survive, while the
// orientation has to become 1.
void makerMetadata(Exiv2::Image &image) {
  image.exifData()["Exif.Image.Make"] = "Maker Co";
  image.exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
}

// Source and output are one path, which makes this an overwrite; tests that need another target
// change outputPath afterwards. The crop has to be set to the whole image, because a crop width of
// 0 is refused and not taken to mean everything.
ImageWriteRequest overwriteRequest(const std::string &path, const std::string &mime,
                                   const ImageBuffer &image) {
  ImageWriteRequest request;
  request.sourcePath = path;
  request.outputPath = path;
  request.mimeType = mime;
  request.cropWidth = image.width;
  request.cropHeight = image.height;
  request.softwareText = "test";
  request.profileFolder = VTL_PLUGIN_DIR;
  return request;
}

TEST(WriterSafety, FailureAtAnyStepLeavesTheSourceByteIdentical) {
  const WriteStep steps[] = {
      WriteStep::SourceRead,      WriteStep::PixelsReady,        WriteStep::Encoded,
      WriteStep::MetadataWritten, WriteStep::OrientationChecked, WriteStep::BeforeReplace};
  const char *const mimes[] = {"image/jpeg", "image/tiff", "image/png"};
  for (const char *mime : mimes)
    for (const WriteStep step : steps) {
      SCOPED_TRACE(std::string(mime) + " step " + std::to_string(static_cast<int>(step)));
      TempDir dir;
      const std::string source = dir.file("photo.jpg");
      writeSourceJpeg(source, 48, 32, {}, 72, makerMetadata);
      const std::vector<unsigned char> before = readFileBytes(source);
      const ImageBuffer image = smoothImage(32, 48, 8);
      ImageWriteRequest request = overwriteRequest(source, mime, image);
      // Tells a step that failed from a step this format does not pass through. Without it, a PNG
      // write that rightly succeeds would count as a missed failure.
      bool reached = false;
      request.failAt = [&](WriteStep at) {
        reached = reached || at == step;
        return at == step;
      };
      const bool written = writeImageFile(image, request);
      // PNG output has no metadata steps; it then runs through.
      if (!reached) {
        EXPECT_TRUE(written);
        // A write that ran through has replaced the source, so the comparison with the old bytes
        // below no longer applies.
        continue;
      }
      EXPECT_FALSE(written);
      EXPECT_EQ(readFileBytes(source), before);
      EXPECT_TRUE(otherFiles(dir.path().string(), {"photo.jpg"}).empty());
    }
}

// A file-size limit stands in for a full disk: the written file cannot be written whole. The write says
// so, and the photo it was to replace is left as it was, with no temporary file beside it.
TEST(WriterSafety, AFileThatCannotBeWrittenWholeLeavesTheSourceAsItWas) {
  // The picture has to encode to more than the 4096 bytes allowed below in all three formats. One
  // that compresses too well would fit under the limit and the write would succeed.
  const ImageBuffer image = texturedImage(320, 240, 8);
  for (const char *mime : {"image/jpeg", "image/tiff", "image/png"}) {
    SCOPED_TRACE(mime);
    TempDir dir;
    const std::string source = dir.file("photo.jpg");
    writeSourceJpeg(source, 320, 240, {}, 72, makerMetadata);
    const std::vector<unsigned char> before = readFileBytes(source);
    ImageWriteRequest request = overwriteRequest(source, mime, image);
    std::string error;
    request.error = &error;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the system call fails with an error instead, and the writer gets the chance
    // to report it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so even an unprivileged
    // process may raise the soft one again afterwards.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = writeImageFile(image, request);
    // The limit holds for the whole process, so it is lifted before any expectation runs;
    // otherwise it could also cut off files written by the test framework.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFileBytes(source), before);
    EXPECT_TRUE(otherFiles(dir.path().string(), {"photo.jpg"}).empty());
  }
}

TEST(WriterSafety, WritingOverTheSourceReplacesItWithItsOwnMetadata) {
  TempDir dir;
  const std::string source = dir.file("photo.jpg");
  writeSourceJpeg(source, 48, 32, {}, 72, makerMetadata);
  ::chmod(source.c_str(), 0640);
  const ImageBuffer image = smoothImage(32, 48, 8);
  // The same file under another spelling, and through a link.
  ::symlink(source.c_str(), dir.file("link.jpg").c_str());
  const std::string alias = dir.path().string() + "/./photo.jpg";
  EXPECT_TRUE(isSameFile(source, alias));

  // The second round starts from the file the first one wrote, already 32x48 with orientation 1,
  // so the maker has to survive two writes in a row.
  for (const std::string &path : {alias, dir.file("link.jpg")}) {
    SCOPED_TRACE(path);
    ImageWriteRequest request = overwriteRequest(source, "image/jpeg", image);
    // sourcePath keeps the plain spelling, so comparing the two strings would not reveal that this
    // is an overwrite.
    request.outputPath = path;
    ASSERT_TRUE(writeImageFile(image, request));
    const Decoded decoded = decodeJpeg(source);
    EXPECT_EQ(decoded.width, 32);
    EXPECT_EQ(decoded.height, 48);
    const Exiv2::ExifData exif = readExif(source);
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Maker Co");
    EXPECT_EQ(exifLong(exif, "Exif.Image.Orientation"), 1);
    // Renaming a new file onto the link's own name would turn the link into a regular file. The
    // link has to stay, and the file it points to has to change.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.jpg")));
    // The replacement has to take over the 0640 set on the source, not the mode that a newly
    // created file gets by default.
    EXPECT_EQ(std::filesystem::status(source).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_TRUE(otherFiles(dir.path().string(), {"photo.jpg", "link.jpg"}).empty());
  }
}

TEST(WriterSafety, SameFileIsDecidedOnTheFileNotTheName) {
  TempDir dir;
  // Both files hold the same bytes, so equal contents must not be enough to count as the same
  // file. The hard link made below is a second name for the very file a.jpg names.
  writeFileBytes(dir.file("a.jpg"), {1, 2, 3});
  writeFileBytes(dir.file("b.jpg"), {1, 2, 3});
  ::link(dir.file("a.jpg").c_str(), dir.file("hard.jpg").c_str());
  EXPECT_TRUE(isSameFile(dir.file("a.jpg"), dir.file("hard.jpg")));
  EXPECT_TRUE(isSameFile(dir.file("a.jpg"), dir.path().string() + "//a.jpg"));
  EXPECT_FALSE(isSameFile(dir.file("a.jpg"), dir.file("b.jpg")));
  EXPECT_FALSE(isSameFile(dir.file("a.jpg"), dir.file("missing.jpg")));
}

TEST(WriterSafety, WritesOfOneTargetUseTheirOwnTemporaryFiles) {
  TempDir dir;
  writeFileBytes(dir.file("out.jpg"), {9, 9, 9});
  SafeFileReplacer first;
  SafeFileReplacer second;
  ASSERT_TRUE(first.begin(dir.file("out.jpg")));
  ASSERT_TRUE(second.begin(dir.file("out.jpg")));
  EXPECT_NE(first.temporaryPath(), second.temporaryPath());
  writeFileBytes(first.temporaryPath(), {1});
  writeFileBytes(second.temporaryPath(), {2});
  // Up to the commit the target keeps its old bytes, whatever has been written to the temporary
  // files.
  EXPECT_EQ(readFileBytes(dir.file("out.jpg")), std::vector<unsigned char>({9, 9, 9}));
  ASSERT_TRUE(first.commit());
  EXPECT_EQ(readFileBytes(dir.file("out.jpg")), std::vector<unsigned char>({1}));
  // The first commit must not sweep away the file of a replacer that is still at work, even though
  // both belong to the same target and process.
  EXPECT_EQ(readFileBytes(second.temporaryPath()), std::vector<unsigned char>({2}));
  second.discard();
  EXPECT_TRUE(otherFiles(dir.path().string(), {"out.jpg"}).empty());
}

TEST(WriterSafety, RefusesWhatItCannotWrite) {
  TempDir dir;
  const ImageBuffer image = smoothImage(32, 24, 8);
  struct Case {
    const char *name;
    std::string output;
    const char *mime;
    float cropX;
    int cropWidth;
  };
  // The image is 32 pixels wide, so a crop at 32 starts just past the last column. A crop from -3
  // with width 4 would still cover column 0, yet it is refused and not clipped. NaN makes every
  // ordering comparison false, so a check that asks only for too small or too large would let it
  // pass.
  const Case cases[] = {
      {"missing folder", dir.file("no/such/folder/out.jpg"), "image/jpeg", 0.0f, 32},
      {"unknown type", dir.file("out.gif"), "image/gif", 0.0f, 32},
      {"crop outside", dir.file("out.jpg"), "image/jpeg", 32.0f, 4},
      {"negative crop", dir.file("out.jpg"), "image/jpeg", -3.0f, 4},
      {"empty crop", dir.file("out.jpg"), "image/jpeg", 0.0f, 0},
      {"crop not a number", dir.file("out.jpg"), "image/jpeg", std::nanf(""), 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ImageWriteRequest request;
    request.outputPath = c.output;
    request.mimeType = c.mime;
    request.cropX = c.cropX;
    request.cropWidth = c.cropWidth;
    request.cropHeight = 24;
    EXPECT_FALSE(writeImageFile(image, request));
    EXPECT_TRUE(otherFiles(dir.path().string(), {}).empty());
  }
  ImageBuffer empty;
  ImageWriteRequest request;
  request.outputPath = dir.file("out.png");
  request.mimeType = "image/png";
  EXPECT_FALSE(writeImageFile(empty, request));
}

TEST(WriterSafety, LeavesAReadOnlyPhotoAlone) {
  TempDir dir;
  const std::string source = dir.file("photo.jpg");
  writeSourceJpeg(source, 48, 32, {}, 72, makerMetadata);
  const std::vector<unsigned char> before = readFileBytes(source);
  // The owner's write bit decides, also for root, whom the permission would not stop.
  std::filesystem::permissions(source, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  const ImageBuffer image = smoothImage(32, 48, 8);
  std::string error;
  ImageWriteRequest request = overwriteRequest(source, "image/jpeg", image);
  request.error = &error;
  // Renaming over a file needs write permission on its folder, not on the file, so the system
  // alone would not stop such a replacement. The refusal has to come from a look at the photo's
  // own mode.
  EXPECT_FALSE(writeImageFile(image, request));
  EXPECT_NE(error.find("not writable"), std::string::npos) << error;
  EXPECT_EQ(readFileBytes(source), before);
  EXPECT_TRUE(otherFiles(dir.path().string(), {"photo.jpg"}).empty());
}

TEST(WriterSafety, APhotoRemovedOrReplacedDuringTheWriteIsNotWrittenBack) {
  enum class Change { Removed, Replaced };
  for (const Change change : {Change::Removed, Change::Replaced}) {
    SCOPED_TRACE(change == Change::Removed ? "removed" : "replaced");
    TempDir dir;
    const std::string source = dir.file("photo.jpg");
    writeSourceJpeg(source, 48, 32, {}, 72, makerMetadata);
    const FileIdentity read = fileIdentity(source);
    const ImageBuffer image = smoothImage(32, 48, 8);
    ImageWriteRequest request = overwriteRequest(source, "image/jpeg", image);
    // Ties the request to the photo as it was when read, so that another file under the same name
    // can be told apart from it.
    request.sourceIdentity = read;
    request.failAt = [&](WriteStep at) {
      if (at == WriteStep::BeforeReplace) {
        std::filesystem::remove(source);
        if (change == Change::Replaced)
          writeFileBytes(source, {1, 2, 3});
      }
      // The hook lets every step go on, so the refusal has to come from the writer noticing the
      // change and not from an injected failure.
      return false;
    };
    EXPECT_FALSE(writeImageFile(image, request));
    if (change == Change::Removed)
      EXPECT_FALSE(std::filesystem::exists(source));
    else
      EXPECT_EQ(readFileBytes(source), std::vector<unsigned char>({1, 2, 3}));
    EXPECT_TRUE(otherFiles(dir.path().string(), {"photo.jpg"}).empty());

    // Removed between the read and the write: nothing is made under its name.
    std::filesystem::remove(source);
    // In the Replaced round the hook would create the file again if the write got as far as
    // BeforeReplace, so it is taken off first.
    request.failAt = nullptr;
    EXPECT_FALSE(writeImageFile(image, request));
    EXPECT_FALSE(std::filesystem::exists(source));
  }
}

TEST(WriterSafety, UnreadableSourceStillWritesWithDefaultTags) {
  TempDir dir;
  writeFileBytes(dir.file("broken.jpg"), {0xFF, 0xD8, 0xFF, 0xE1, 0x00});
  const ImageBuffer image = smoothImage(32, 24, 8);
  ImageWriteRequest request = overwriteRequest(dir.file("broken.jpg"), "image/jpeg", image);
  // With a separate target, a source whose metadata cannot be read is no reason to refuse: the
  // write succeeds and the tags get default values.
  request.outputPath = dir.file("out.jpg");
  ASSERT_TRUE(writeImageFile(image, request));
  const Exiv2::ExifData exif = readExif(dir.file("out.jpg"));
  EXPECT_EQ(exifLong(exif, "Exif.Image.Orientation"), 1);
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"))->toString(), "72/1");
}

// A process number that no process has: the kernel hands out numbers below its limit only.
pid_t pidThatDoesNotRun() {
  // Used when the kernel's file cannot be opened, since the failed extraction then leaves the
  // variable untouched.
  long limit = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> limit;
  return static_cast<pid_t>(limit);
}

std::set<std::string> folderNames(const std::filesystem::path &folder) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(WriterSafety, AReplacementRemovesTheTemporaryFilesOfKilledProcessesOnly) {
  TempDir dir;
  // A replacer killed before it could clean up: a child begins one and exits at once.
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves through _exit, which runs no destructors, so this object gets no chance to
    // remove its file. The name has to travel through the pipe because the child's memory is its
    // own.
    SafeFileReplacer killed;
    const bool begun = killed.begin(dir.file("photo.jpg"));
    const std::string name = begun ? std::filesystem::path(killed.temporaryPath()).filename().string() : "";
    const bool sent = ::write(channel[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
    ::_exit(begun && sent ? 0 : 1);
  }
  ::close(channel[1]);
  char buffer[512];
  // With the parent's write end closed, a child that dies without writing makes this return 0
  // instead of blocking for good.
  const ssize_t length = ::read(channel[0], buffer, sizeof buffer);
  ::close(channel[0]);
  int status = 0;
  // Waiting also reaps the child. Until then its process number stays taken, and a test for a
  // running process could still find it.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string leftByChild(buffer, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
  ASSERT_TRUE(std::filesystem::exists(dir.file(leftByChild))) << leftByChild;

  // This machine's part of the name, as the child wrote it.
  const std::string childPid = "-" + std::to_string(child) + "-";
  // Cuts the name before the child's number and drops the 10 characters of ".photo.jpg". From
  // ".photo.jpg.vtl-host-4711-0-1.tmp" with child 4711 this leaves ".vtl-host".
  const std::string machine =
      leftByChild.substr(0, leftByChild.find(childPid)).substr(std::string(".photo.jpg").size());
  const auto name = [&](const std::string &target, pid_t pid, const std::string &host) {
    return "." + target + host + "-" + std::to_string(pid) + "-0-7.tmp";
  };
  const pid_t gone = pidThatDoesNotRun();

  writeFileBytes(dir.file("photo.jpg"), {9, 9, 9});
  const std::vector<std::string> stale = {
      leftByChild,
      name("other.jpg", gone, machine),
      // The form written before the machine name was added.
      ".old.jpg." + std::to_string(gone) + "-0-123.tmp",
  };
  for (const std::string &file : stale)
    writeFileBytes(dir.file(file), {1, 2});

  // Each of these lacks something a removable name needs. Either the process still runs, or the
  // file comes from another machine, where a local process number proves nothing, or the name
  // departs from the written form by a missing dot, a longer machine part or process number 0. The
  // last entry is an ordinary file that the link below points to.
  const std::vector<std::string> kept = {
      "photo.jpg",
      name("photo.jpg", ::getpid(), machine),
      name("photo.jpg", ::getppid(), machine),
      name("photo.jpg", gone, ".vtl-elsewhere.example"),
      "photo.jpg" + machine + "-" + std::to_string(gone) + "-0-7.tmp",
      name("photo.jpg", gone, machine + "x"),
      ".photo.jpg.tmp",
      ".photo.jpg.0-0-7.tmp",
      "victim.jpg",
  };
  for (const std::string &file : kept)
    if (file != "photo.jpg")
      writeFileBytes(dir.file(file), {5});
  std::set<std::string> expected(kept.begin(), kept.end());
  // Dead process's names that are no regular file of this user's: a link, a folder, another's file.
  const std::string link = name("link.jpg", gone, machine);
  ::symlink(dir.file("victim.jpg").c_str(), dir.file(link).c_str());
  const std::string folder = name("folder.jpg", gone, machine);
  std::filesystem::create_directory(dir.file(folder));
  expected.insert({link, folder});
  // Giving a file to another owner takes root's rights, so this case is added only when the test
  // runs as root.
  if (::geteuid() == 0) {
    const std::string foreign = name("foreign.jpg", gone, machine);
    writeFileBytes(dir.file(foreign), {5});
    ASSERT_EQ(::chown(dir.file(foreign).c_str(), 65534, 65534), 0);
    expected.insert(foreign);
  }

  SafeFileReplacer replacer;
  ASSERT_TRUE(replacer.begin(dir.file("photo.jpg")));
  writeFileBytes(replacer.temporaryPath(), {4});
  ASSERT_TRUE(replacer.commit());

  // Comparing the whole set catches both a stale file left behind and a file removed by mistake,
  // and shows that the replacer's own temporary file is gone.
  EXPECT_EQ(folderNames(dir.path()), expected);
  EXPECT_EQ(readFileBytes(dir.file("victim.jpg")), std::vector<unsigned char>({5}));
  EXPECT_EQ(readFileBytes(dir.file("photo.jpg")), std::vector<unsigned char>({4}));
}

} // namespace
