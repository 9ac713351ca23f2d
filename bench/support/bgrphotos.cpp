/*
 * Decodes JPEGs with libjpeg into packed blue-green-red memory and frames the run of a photo
 * benchmark. benchPhotoFiles picks the paths, readBenchPhoto loads one of them, and
 * runPhotoBenchmarks runs whatever the caller has registered in between and then removes the
 * folder. When the paths come from the environment the folder is left untouched, so one that
 * started empty makes the removal do nothing.
 */
#include "bench/support/bgrphotos.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"

namespace benchsupport {

namespace {

// The manager has to stay the first member: the error handler receives only its address and casts
// that back to the whole struct to reach the jump buffer.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

} // namespace

bool readJpegBgr(const std::string &path, BgrPhoto *photo) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  // libjpeg's own error_exit ends the process; jumping out instead turns a broken file into a
  // false return.
  failure.manager.error_exit = [](j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegFailure *>(cinfo->err)->jump, 1);
  };
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // This has to stand between reading the header, which sets the default output format, and
  // starting the decoder, which fixes it.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  photo->width = static_cast<int>(info.output_width);
  photo->height = static_cast<int>(info.output_height);
  // Rows are packed without padding, so row y starts at y * width * 3. The cast comes before the
  // products so that they are not computed in int.
  photo->bgr.resize(static_cast<std::size_t>(photo->width) * photo->height * 3);
  // libjpeg advances output_scanline itself, so each pass points at the next unread row.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &photo->bgr[static_cast<std::size_t>(info.output_scanline) * photo->width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

std::vector<std::string> benchPhotoFiles(const std::string &prefix, std::filesystem::path *folder) {
  std::vector<std::string> files;
  // A variable that is set but empty gives an empty list, not the crops.
  if (const char *named = std::getenv("VTL_BENCH_PHOTOS")) {
    std::istringstream list(named);
    for (std::string file; list >> file;) {
      files.push_back(file);
    }
    return files;
  }
  const std::vector<GrainPhoto> photos = grainPhotos();
  *folder = makePrivateFolder(prefix);
  // The seed follows the place in the list, so a crop that fails is left out without changing the
  // grain of the others.
  for (std::size_t i = 0; i < photos.size() && !folder->empty(); ++i) {
    const std::string path = (*folder / (photos[i].name + ".jpg")).string();
    if (write24MpCrop(photos[i], static_cast<unsigned>(i + 1), path)) {
      files.push_back(path);
    }
  }
  return files;
}

bool readBenchPhoto(const std::string &path, BgrPhoto *photo) {
  photo->name = std::filesystem::path(path).stem().string();
  if (readJpegBgr(path, photo)) {
    return true;
  }
  std::fprintf(stderr, "cannot read %s as a JPEG\n", path.c_str());
  return false;
}

int runPhotoBenchmarks(const std::vector<std::string> &files, const std::filesystem::path &folder) {
  if (files.empty()) {
    std::fprintf(stderr, "no photos: set VTL_BENCH_PHOTOS or install the plasma or mate photographs\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  removeFolder(folder);
  return 0;
}

} // namespace benchsupport
