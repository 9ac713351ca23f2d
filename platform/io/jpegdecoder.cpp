#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// jerror.h picks its message codes by the library version that jpeglib.h defines.
#include <jpeglib.h>

#include <jerror.h>

#include "platform/base/processors.h"
#include "platform/base/rowbands.h"
#include "platform/io/decodedimage.h"
#include "platform/io/embeddedprofile.h"

namespace {

// Progressive files with this many scans are refused: each scan re-decodes the whole image.
constexpr int kMaxScans = 500;

// Large single-scan Huffman-coded photos are decoded in a few bands at once. Each band's decoder runs over
// the entropy data of the rows above it without producing pixels (jpeg_skip_scanlines), which costs a
// third to two thirds of decoding them, so the bands further down are made shorter and more than four
// bands gain nothing.
constexpr std::size_t kMinBandedPixels = std::size_t(4) << 20;
constexpr int kMaxBands = 4;
// What libjpeg-turbo's work costs, in milliseconds per million on this kind of machine: skipping reads
// every block's codes, and decoding adds the inverse transform of every block and the colour conversion
// of every pixel. Only their ratios matter; they choose where the bands start, never the pixels.
constexpr double kSkipPerBlock = 21.6;
constexpr double kSkipPerCodedByte = 7.1;
constexpr double kTransformPerBlock = 48.0;
constexpr double kConvertPerPixel = 0.9;
// Rows handed to the row work at a time while the bands go on decoding.
constexpr int kWorkRows = 64;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  auto *manager = reinterpret_cast<ErrorManager *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings that mean the picture data itself is damaged: libjpeg-turbo fills what it cannot decode
// with guesses and carries on, so the pixels would be garbage reported as read. Other warnings (an
// unknown JFIF revision, an odd Adobe transform code, a non-sequential SOS in a baseline file) leave the
// pixels as the file holds them.
bool damagesPixels(int code) {
  switch (code) {
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
  case JWRN_ARITH_BAD_CODE:
#endif
  case JWRN_BOGUS_PROGRESSION:
  case JWRN_EXTRANEOUS_DATA:
  case JWRN_HIT_MARKER:
  case JWRN_HUFF_BAD_CODE:
  case JWRN_JPEG_EOF:
  case JWRN_MUST_RESYNC:
    return true;
  default:
    return false;
  }
}

void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && damagesPixels(cinfo->err->msg_code))
    onError(cinfo);
}

// Errors long-jump out with the library's message; warnings that damage pixels count as errors.
void attachErrors(jpeg_decompress_struct &cinfo, ErrorManager &manager) {
  cinfo.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = onError;
  manager.base.emit_message = onMessage;
  manager.message[0] = '\0';
}

void onProgress(j_common_ptr cinfo) {
  auto *decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->progressive_mode && decompress->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_NOT_COMPILED;
    auto *manager = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::snprintf(manager->message, sizeof manager->message, "too many progressive scans");
    std::longjmp(manager->jump, 1);
  }
}

} // namespace

namespace {

// Everything that outlives a long jump; the function holding setjmp keeps no object with a destructor.
struct JpegJob {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  std::size_t maxPixels = 0;
  DecodedImage *out = nullptr;
  std::vector<std::vector<std::uint8_t>> app2;
  std::vector<JSAMPROW> rows;
  const char *refusal = nullptr;
  jpeg_progress_mgr *progress = nullptr;
  int bands = 1;         // how many bands a large single-scan photo may be decoded in
  bool banded = false;   // the header is read; the pixels are left to decodeInBands
  double skipCost = 0.5; // skipping a row of this photo, against decoding it
};

bool runDecode(JpegJob &job, jpeg_decompress_struct &cinfo, ErrorManager &manager) {
  if (setjmp(manager.jump))
    return false;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = job.progress;
  jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB) {
    job.refusal = cinfo.jpeg_color_space == JCS_GRAYSCALE ? "grey-scale JPEG images are not read"
                                                          : "CMYK and other JPEG colour spaces are not read";
    return false;
  }
  DecodedImage &out = *job.out;
  for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next)
    if (marker->marker == JPEG_APP0 + 2)
      job.app2.emplace_back(marker->data, marker->data + marker->data_length);
  joinIccSegments(job.app2, out.iccProfile);
  if (cinfo.saw_JFIF_marker) {
    out.densityUnit = cinfo.density_unit;
    out.densityX = cinfo.X_density;
    out.densityY = cinfo.Y_density;
  }
  cinfo.out_color_space = JCS_EXT_BGR;
  // Every row is decoded into the block, or the decode fails and the caller drops the image, so a block
  // that held a previous photo need not be cleared first.
  if (!allocateWorkingImage(out.image, static_cast<int>(cinfo.image_width),
                            static_cast<int>(cinfo.image_height), 8, job.maxPixels, true)) {
    job.refusal = "JPEG image too large";
    return false;
  }
  if (job.bands > 1 && !jpeg_has_multiple_scans(&cinfo) && !cinfo.arith_code &&
      static_cast<std::size_t>(out.image.width) * static_cast<std::size_t>(out.image.height) >=
          kMinBandedPixels) {
    job.banded = true;
    double blocks = 0.0;
    for (int c = 0; c < cinfo.num_components; ++c)
      blocks += static_cast<double>(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    const double codedBytes = static_cast<double>(job.size - (cinfo.src->next_input_byte - job.data));
    const double skip = kSkipPerBlock * blocks + kSkipPerCodedByte * codedBytes;
    const double decode = skip + kTransformPerBlock * blocks +
                          kConvertPerPixel * static_cast<double>(out.image.width) * out.image.height;
    job.skipCost = std::clamp(skip / decode, 0.1, 0.9);
    return true;
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3 || cinfo.output_width != static_cast<JDIMENSION>(out.image.width) ||
      cinfo.output_height != static_cast<JDIMENSION>(out.image.height)) {
    job.refusal = "unexpected JPEG output layout";
    return false;
  }
  job.rows.resize(static_cast<std::size_t>(out.image.height));
  for (int y = 0; y < out.image.height; ++y)
    job.rows[static_cast<std::size_t>(y)] = out.image.row(y);
  while (cinfo.output_scanline < cinfo.output_height)
    jpeg_read_scanlines(&cinfo, job.rows.data() + cinfo.output_scanline,
                        cinfo.output_height - cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  return true;
}

// Decoded rows waiting for the row work, done by whichever thread is free: the threads beside the bands
// while the bands decode, then the bands' own threads.
class RowQueue {
public:
  // Room for every batch is taken up front, so that a band's thread never allocates.
  RowQueue(const DecodedRowsWork &work, ImageBuffer &image, int bands)
      : m_work(work), m_image(image), m_bandsLeft(bands) {
    m_rows.reserve(static_cast<std::size_t>(image.height / kWorkRows + 2 * bands));
  }

  void push(int first, int end) {
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      m_rows.emplace_back(first, end);
    }
    m_wake.notify_one();
  }
  // Works one batch of rows; false when there is none, waiting first for the bands when `wait` is set.
  bool workOne(bool wait) {
    std::pair<int, int> rows;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      if (wait)
        m_wake.wait(lock, [this] { return m_next < m_rows.size() || m_decoded; });
      if (m_next == m_rows.size())
        return false;
      rows = m_rows[m_next++];
    }
    m_work.rows(m_image, rows.first, rows.second);
    return true;
  }
  void decoded() {
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      m_decoded = true;
    }
    m_wake.notify_all();
  }
  // One band has ended, decoded or not; once every band has, no more rows will come.
  void bandEnded() {
    bool last = false;
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      last = --m_bandsLeft == 0;
    }
    if (last)
      decoded();
  }

private:
  const DecodedRowsWork &m_work;
  ImageBuffer &m_image;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<std::pair<int, int>> m_rows;
  std::size_t m_next = 0; // the first batch not yet taken
  int m_bandsLeft = 0;
  bool m_decoded = false;
};

// The threads beside the bands; they end once the bands are decoded and no rows are left.
class RowWorkers {
public:
  RowWorkers(RowQueue *queue, int count) : m_queue(queue) {
    try {
      for (int i = 0; queue && i < count; ++i)
        m_threads.emplace_back([this] {
          while (m_queue->workOne(true)) {
          }
        });
    } catch (const std::system_error &) {
      // Fewer threads: the bands' threads do the rest.
    }
  }
  ~RowWorkers() {
    if (m_queue)
      m_queue->decoded();
    for (std::thread &thread : m_threads)
      thread.join();
  }
  RowWorkers(const RowWorkers &) = delete;
  RowWorkers &operator=(const RowWorkers &) = delete;

private:
  RowQueue *m_queue;
  std::vector<std::thread> m_threads;
};

struct BandJob {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  int first = 0;
  int end = 0;
  bool last = false; // reads to the end of the data, so damage in its tail is seen
  JSAMPROW *rows = nullptr;
  RowQueue *queue = nullptr; // where decoded rows go for the row work, if any
  int width = 0;
  int height = 0;
  bool ok = false;
  char message[JMSG_LENGTH_MAX] = {};
};

bool decodeBandRows(BandJob &job, jpeg_decompress_struct &cinfo, ErrorManager &manager) {
  if (setjmp(manager.jump))
    return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3 || cinfo.output_width != static_cast<JDIMENSION>(job.width) ||
      cinfo.output_height != static_cast<JDIMENSION>(job.height))
    return false;
  const JDIMENSION first = static_cast<JDIMENSION>(job.first);
  if (first > 0 && jpeg_skip_scanlines(&cinfo, first) != first)
    return false;
  const JDIMENSION end = static_cast<JDIMENSION>(job.end);
  while (cinfo.output_scanline < end) {
    const JDIMENSION from = cinfo.output_scanline;
    const JDIMENSION to = std::min<JDIMENSION>(end, from + kWorkRows);
    while (cinfo.output_scanline < to)
      jpeg_read_scanlines(&cinfo, job.rows + cinfo.output_scanline, to - cinfo.output_scanline);
    if (job.queue)
      job.queue->push(static_cast<int>(from), static_cast<int>(to));
  }
  if (job.last)
    jpeg_finish_decompress(&cinfo);
  return true;
}

void decodeBand(BandJob &job) {
  jpeg_decompress_struct cinfo;
  ErrorManager manager;
  attachErrors(cinfo, manager);
  job.ok = decodeBandRows(job, cinfo, manager);
  if (!job.ok)
    std::snprintf(job.message, sizeof job.message, "%s", manager.message);
  jpeg_destroy_decompress(&cinfo);
}

// Band k starts where the time to skip to it plus the time to decode it equals the first band's time.
std::vector<int> bandStarts(int height, int bands, double skipCost) {
  std::vector<double> reach(static_cast<std::size_t>(bands) + 1, 0.0);
  for (int k = 1; k <= bands; ++k)
    reach[static_cast<std::size_t>(k)] = 1.0 + (1.0 - skipCost) * reach[static_cast<std::size_t>(k) - 1];
  std::vector<int> starts(static_cast<std::size_t>(bands) + 1, height);
  starts[0] = 0;
  for (int k = 1; k < bands; ++k) {
    const double at = height * reach[static_cast<std::size_t>(k)] / reach[static_cast<std::size_t>(bands)];
    starts[static_cast<std::size_t>(k)] = std::clamp(static_cast<int>(at) / 16 * 16, starts[k - 1], height);
  }
  return starts;
}

bool decodeInBands(const std::uint8_t *data, std::size_t size, int bands, double skipCost, ImageBuffer &image,
                   const DecodedRowsWork *work, std::string &error) {
  const std::vector<int> starts = bandStarts(image.height, bands, skipCost);
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] = image.row(y);
  std::vector<BandJob> jobs(static_cast<std::size_t>(bands));
  for (int k = 0; k < bands; ++k) {
    BandJob &job = jobs[static_cast<std::size_t>(k)];
    job.data = data;
    job.size = size;
    job.first = starts[static_cast<std::size_t>(k)];
    job.end = starts[static_cast<std::size_t>(k) + 1];
    job.last = k == bands - 1;
    job.rows = rows.data();
    job.width = image.width;
    job.height = image.height;
  }
  std::unique_ptr<RowQueue> queue;
  if (work) {
    queue = std::make_unique<RowQueue>(*work, image, bands);
    for (BandJob &job : jobs)
      job.queue = queue.get();
  }
  {
    // The row work keeps up with the bands with about as many threads again, where there are processors.
    const RowWorkers workers(queue.get(), work ? std::min(bands, usableProcessors() - bands) : 0);
    // At most one band per processor, so each band gets a thread of its own. A worker takes bands until
    // none is left and then works the rows the others decode until they are done, rather than wait idle
    // for them; it waits only once every band is taken, so a worker that never started blocks nothing.
    std::atomic<int> nextBand{0};
    runInPieces(bands, [&](int) {
      for (int k = nextBand.fetch_add(1); k < bands; k = nextBand.fetch_add(1)) {
        decodeBand(jobs[static_cast<std::size_t>(k)]);
        if (queue)
          queue->bandEnded();
      }
      if (queue)
        while (queue->workOne(true)) {
        }
    });
    if (queue)
      while (queue->workOne(false)) {
      }
  }
  for (const BandJob &job : jobs) {
    if (!job.ok) {
      error = std::string("corrupt JPEG data: ") + job.message;
      return false;
    }
  }
  return true;
}

} // namespace

bool decodeJpeg(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                std::string &error, const DecodedRowsWork *work) {
  out = DecodedImage();
  out.container = ImageContainer::Jpeg;
  if (!data || size == 0) {
    error = "empty JPEG data";
    return false;
  }
  jpeg_decompress_struct cinfo;
  ErrorManager manager;
  jpeg_progress_mgr progress;
  attachErrors(cinfo, manager);
  progress.progress_monitor = onProgress;
  JpegJob job;
  job.data = data;
  job.size = size;
  job.maxPixels = maxPixels;
  job.out = &out;
  job.progress = &progress;
  job.bands = std::clamp(usableProcessors(), 1, kMaxBands);
  const bool decoded = runDecode(job, cinfo, manager);
  jpeg_destroy_decompress(&cinfo);
  const bool worked = decoded && job.banded && work && work->start && work->rows && work->start(out);
  if (decoded && job.banded &&
      !decodeInBands(data, size, job.bands, job.skipCost, out.image, worked ? work : nullptr, error)) {
    out = DecodedImage();
    out.container = ImageContainer::Jpeg;
    return false;
  }
  out.rowsWorked = worked;
  if (!decoded) {
    error = job.refusal ? job.refusal : std::string("corrupt JPEG data: ") + manager.message;
    out = DecodedImage();
    out.container = ImageContainer::Jpeg;
    return false;
  }
  return true;
}
