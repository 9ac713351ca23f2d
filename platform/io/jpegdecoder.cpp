#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "platform/io/jpegsegments.h"

namespace {

// Progressive files with this many scans are refused: each scan re-decodes the whole image.
constexpr int kMaxScans = 500;

// Large single-scan Huffman-coded photos are decoded in a few bands at once. Each band's decoder runs over
// the entropy data of the rows above it without producing pixels (jpeg_skip_scanlines), which costs a
// third to two thirds of decoding them, so the bands further down are made shorter and more than four
// bands gain nothing. A photo with restart markers at least a row of MCUs apart has its bands' decoders
// start at a marker instead, with nothing to skip.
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
// The most restart markers a photo's bands start at markers with; each is a piece of a band's input.
constexpr std::size_t kMaxRestartPieces = 1 << 16;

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
// Our reason for a damaged file, around libjpeg's message; many of libjpeg's own begin with the same words.
std::string corruptDataReason(const std::string &message) {
  static const std::string ours = "corrupt JPEG data: ";
  static const std::string theirs = "Corrupt JPEG data: ";
  return ours + (message.compare(0, theirs.size(), theirs) == 0 ? message.substr(theirs.size()) : message);
}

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

// A file that stops after its picture data, without the end-of-image marker: libjpeg warns of the early
// end and supplies the marker. Within a Huffman-coded scan, data that is really missing shows as a
// further warning once the decoder runs out of codes or restart markers. A file of several scans could
// also stop between two of them: a progressive one is whole once every coefficient of every component
// has had its last bit, and one of several sequential scans cannot tell. Arithmetic decoding fills what
// is missing silently.
bool lacksOnlyItsEndMarker(j_common_ptr cinfo) {
  if (cinfo->err->msg_code != JWRN_JPEG_EOF || !cinfo->is_decompressor)
    return false;
  const auto *decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->arith_code || decompress->num_components <= 0)
    return false;
  if (!decompress->progressive_mode)
    return decompress->comps_in_scan == decompress->num_components;
  if (decompress->coef_bits == nullptr)
    return false;
  for (int c = 0; c < decompress->num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (decompress->coef_bits[c][k] != 0)
        return false;
  return true;
}

void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && damagesPixels(cinfo->err->msg_code) && !lacksOnlyItsEndMarker(cinfo))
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
  // Where the entropy data begins, the restart interval in blocks of MCUs and the geometry of an MCU.
  std::size_t entropyStart = 0;
  unsigned restartInterval = 0;
  int mcusPerRow = 0;
  int mcuHeight = 0;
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
    job.entropyStart = static_cast<std::size_t>(cinfo.src->next_input_byte - job.data);
    job.restartInterval = cinfo.restart_interval;
    job.mcuHeight = 8 * cinfo.max_v_samp_factor;
    const int mcuWidth = 8 * cinfo.max_h_samp_factor;
    job.mcusPerRow = (out.image.width + mcuWidth - 1) / mcuWidth;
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

// A decoder's input handed over in pieces, so that a band's decoder can start at a restart marker with a
// header of its own and the markers numbered from 0, without a copy of the entropy data.
struct Piece {
  const std::uint8_t *data;
  std::size_t size;
};

struct PieceSource {
  jpeg_source_mgr base;
  const Piece *pieces = nullptr;
  std::size_t count = 0;
  std::size_t next = 0;
};

void startPieces(j_decompress_ptr) {}

boolean nextPiece(j_decompress_ptr cinfo) {
  auto *source = reinterpret_cast<PieceSource *>(cinfo->src);
  while (source->next < source->count && source->pieces[source->next].size == 0)
    ++source->next;
  if (source->next == source->count) {
    // As libjpeg's memory source does: an end marker after the warning, which counts as damage here.
    static const JOCTET end[] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->base.next_input_byte = end;
    source->base.bytes_in_buffer = sizeof end;
    return TRUE;
  }
  const Piece &piece = source->pieces[source->next++];
  source->base.next_input_byte = piece.data;
  source->base.bytes_in_buffer = piece.size;
  return TRUE;
}

void skipPieces(j_decompress_ptr cinfo, long count) {
  if (count <= 0)
    return;
  jpeg_source_mgr *source = cinfo->src;
  while (static_cast<std::size_t>(count) > source->bytes_in_buffer) {
    count -= static_cast<long>(source->bytes_in_buffer);
    nextPiece(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void endPieces(j_decompress_ptr) {}

// The second bytes of restart markers numbered 0 to 7.
const std::uint8_t kRestartNumbers[8] = {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7};

// Where the second of two bands begins, chosen while both decode: the second skips towards the middle
// and beyond, the first decodes from the top, and the skipping stops where, at the speeds both have shown,
// they would end together. Pixels do not depend on it: any start gives the rows of one plain pass.
struct SplitPoint {
  std::mutex lock;
  int height = 0;
  int claimed = 0; // the first band's rows [0, claimed) are taken by it
  int decoded = 0; // and [0, decoded) are decoded
  int split = -1;  // the second band's first row, once chosen
  std::chrono::steady_clock::time_point started[2];
  std::chrono::steady_clock::time_point decodedAt;
};

// Rows the band start of a split may fall on: whole rows of MCUs of any sampling.
constexpr int kSplitAlignment = 16;
// Rows the second band skips at a time once past the middle, and how close the first may come to it.
constexpr int kSplitStep = 32;
constexpr int kSplitMargin = 2 * kWorkRows;

int alignSplit(int row, int height) {
  return std::min(height, (row + kSplitAlignment - 1) / kSplitAlignment * kSplitAlignment);
}

double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The first band's next rows [from, returned end); from itself when its rows are done.
int claimFirstRows(SplitPoint &point, int from) {
  const std::lock_guard<std::mutex> guard(point.lock);
  const int limit = point.split >= 0 ? point.split : point.height;
  point.claimed = std::max(point.claimed, std::min(limit, from + kWorkRows));
  return std::max(from, point.claimed);
}

void splitBandStarted(SplitPoint &point, int band) {
  const std::lock_guard<std::mutex> guard(point.lock);
  point.started[band] = std::chrono::steady_clock::now();
  if (band == 0)
    point.decodedAt = point.started[0];
}

void firstRowsDecoded(SplitPoint &point, int end) {
  const std::lock_guard<std::mutex> guard(point.lock);
  point.decoded = end;
  point.decodedAt = std::chrono::steady_clock::now();
}

// Called by the second band skipped to row `at`: its start, once it should stop skipping there (or further
// down, where the first band has already taken the rows), else -1.
int chooseSplit(SplitPoint &point, int at) {
  const std::lock_guard<std::mutex> guard(point.lock);
  if (point.split < 0) {
    // Nothing left below, or the first band about to reach the skipping one.
    bool stop =
        at >= point.height || point.claimed >= point.height || (at > 0 && at - point.claimed < kSplitMargin);
    const auto now = std::chrono::steady_clock::now();
    const double firstTime = secondsBetween(point.started[0], point.decodedAt);
    const double secondTime = secondsBetween(point.started[1], now);
    if (!stop && point.decoded > 0 && firstTime > 0.0 && secondTime > 0.0 && at > 0) {
      // Rows per second: the first band's decoding, the second's skipping, and where the first is now.
      const double decodeRate = point.decoded / firstTime;
      const double skipRate = at / secondTime;
      const double first = point.decoded + decodeRate * secondsBetween(point.decodedAt, now);
      const double k = decodeRate / skipRate;
      // The first band's time to the split equals the second's to skip to it and decode the rest.
      stop = k < 2.0 && at >= (first + point.height - at * k) / (2.0 - k);
    }
    if (stop)
      point.split = alignSplit(std::max(at, point.claimed), point.height);
  }
  return point.split;
}

struct BandJob {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  int first = 0;
  int end = 0;
  // A band whose decoder starts at a restart marker: the picture row it starts at, and its input.
  int origin = 0;
  std::vector<Piece> pieces;
  std::uint8_t restHeight[2] = {};
  PieceSource source;
  bool last = false; // reads to the end of the data, so damage in its tail is seen
  JSAMPROW *rows = nullptr;
  RowQueue *queue = nullptr;   // where decoded rows go for the row work, if any
  SplitPoint *split = nullptr; // one of two bands that choose their boundary as they go
  int splitBand = 0;           // which of the two: 0 the top one
  int width = 0;
  int height = 0;
  bool ok = false;
  char message[JMSG_LENGTH_MAX] = {};
};

// Reads rows [from, end) and hands them to the row work. Called only under decodeBandRows' setjmp.
void readBandRows(BandJob &job, jpeg_decompress_struct &cinfo, int from, int end) {
  while (static_cast<int>(cinfo.output_scanline) < end)
    jpeg_read_scanlines(&cinfo, job.rows + cinfo.output_scanline,
                        static_cast<JDIMENSION>(end) - cinfo.output_scanline);
  if (job.queue)
    job.queue->push(from, end);
}

// The top band of a split: rows from 0 until the split, or all of them when the other band never
// chooses one (it could not start, or ended early).
bool decodeFirstOfSplit(BandJob &job, jpeg_decompress_struct &cinfo) {
  SplitPoint &point = *job.split;
  int from = 0;
  for (int to = claimFirstRows(point, from); to > from; to = claimFirstRows(point, from)) {
    readBandRows(job, cinfo, from, to);
    firstRowsDecoded(point, to);
    from = to;
  }
  if (from == job.height)
    jpeg_finish_decompress(&cinfo);
  return true;
}

// The bottom band of a split: skips until the split is chosen, then decodes to the end.
bool decodeSecondOfSplit(BandJob &job, jpeg_decompress_struct &cinfo) {
  SplitPoint &point = *job.split;
  const int half = alignSplit(job.height / 2, job.height);
  int at = 0;
  int split = chooseSplit(point, at);
  while (split < 0) {
    const int step = at < half ? half - at : std::min(kSplitStep, job.height - at);
    if (jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(step)) != static_cast<JDIMENSION>(step))
      return false;
    at += step;
    split = chooseSplit(point, at);
  }
  if (split >= job.height)
    return true;
  if (split > at &&
      jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(split - at)) != static_cast<JDIMENSION>(split - at))
    return false;
  for (int from = split; from < job.height; from += kWorkRows)
    readBandRows(job, cinfo, from, std::min(job.height, from + kWorkRows));
  jpeg_finish_decompress(&cinfo);
  return true;
}

bool decodeBandRows(BandJob &job, jpeg_decompress_struct &cinfo, ErrorManager &manager) {
  if (setjmp(manager.jump))
    return false;
  jpeg_create_decompress(&cinfo);
  if (job.pieces.empty()) {
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
  } else {
    job.source.base.init_source = startPieces;
    job.source.base.fill_input_buffer = nextPiece;
    job.source.base.skip_input_data = skipPieces;
    job.source.base.resync_to_restart = jpeg_resync_to_restart;
    job.source.base.term_source = endPieces;
    job.source.base.bytes_in_buffer = 0;
    job.source.base.next_input_byte = nullptr;
    job.source.pieces = job.pieces.data();
    job.source.count = job.pieces.size();
    job.source.next = 0;
    cinfo.src = &job.source.base;
  }
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  // A decoder started at a restart marker sees the picture from its origin row down.
  if (cinfo.output_components != 3 || cinfo.output_width != static_cast<JDIMENSION>(job.width) ||
      cinfo.output_height != static_cast<JDIMENSION>(job.height - job.origin))
    return false;
  JSAMPROW *rows = job.rows + job.origin;
  if (job.split != nullptr)
    return job.splitBand == 0 ? decodeFirstOfSplit(job, cinfo) : decodeSecondOfSplit(job, cinfo);
  const JDIMENSION first = static_cast<JDIMENSION>(job.first - job.origin);
  if (first > 0 && jpeg_skip_scanlines(&cinfo, first) != first)
    return false;
  const JDIMENSION end = static_cast<JDIMENSION>(job.end - job.origin);
  while (cinfo.output_scanline < end) {
    const JDIMENSION from = cinfo.output_scanline;
    const JDIMENSION to = std::min<JDIMENSION>(end, from + kWorkRows);
    while (cinfo.output_scanline < to)
      jpeg_read_scanlines(&cinfo, rows + cinfo.output_scanline, to - cinfo.output_scanline);
    if (job.queue)
      job.queue->push(static_cast<int>(from) + job.origin, static_cast<int>(to) + job.origin);
  }
  if (job.last)
    jpeg_finish_decompress(&cinfo);
  return true;
}

void decodeBand(BandJob &job) {
  if (job.split != nullptr)
    splitBandStarted(*job.split, job.splitBand);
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

// The offsets of the restart markers' second bytes in the entropy data from `from`, in order; empty when
// they are not numbered 0 to 7 in turn (damaged data, left to the decoders to refuse) or too many.
std::vector<std::size_t> restartMarkers(const std::uint8_t *data, std::size_t size, std::size_t from) {
  std::vector<std::size_t> markers;
  const std::uint8_t *p = data + from;
  const std::uint8_t *end = data + size;
  while (p + 1 < end) {
    p = static_cast<const std::uint8_t *>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
    if (p == nullptr || p + 1 >= end)
      break;
    const std::uint8_t code = p[1];
    if (code == 0x00) {
      p += 2;
    } else if (code == 0xFF) {
      // Fill bytes before a marker.
      p += 1;
    } else if (code >= 0xD0 && code <= 0xD7) {
      if (code != kRestartNumbers[markers.size() & 7] || markers.size() == kMaxRestartPieces)
        return {};
      markers.push_back(static_cast<std::size_t>(p + 1 - data));
      p += 2;
    } else {
      break;
    }
  }
  return markers;
}

// Where the frame header keeps the picture height, or 0 when the headers up to the scan cannot be walked.
std::size_t frameHeightAt(const std::uint8_t *data, std::size_t headerEnd) {
  for (const JpegSegment &segment : jpegHeaderSegments(data, headerEnd)) {
    const std::uint8_t code = segment.marker;
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC)
      return segment.length >= 5 ? segment.at + 5 : 0;
  }
  return 0;
}

// Bands of a photo with restart markers: each band after the first starts its decoder at a marker one
// row of MCUs above its own rows, whose upsampling needs the colour rows above them, and skips that row.
// Returns the markers the bands start after (1-based, 0 for the first band), or nothing when the markers
// do not allow bands at least as even as skipping gives.
std::vector<std::size_t> restartBands(const JpegJob &job, int height, int bands, std::vector<int> &starts,
                                      const std::vector<std::size_t> &markers) {
  // Shorter intervals would cut the input into pieces too short for libjpeg-turbo's fast Huffman path.
  if (job.restartInterval < static_cast<unsigned>(job.mcusPerRow) || job.mcusPerRow <= 0 ||
      job.mcuHeight <= 0)
    return {};
  const int mcuRows = (height + job.mcuHeight - 1) / job.mcuHeight;
  std::vector<std::size_t> after(static_cast<std::size_t>(bands), 0);
  std::vector<int> own(static_cast<std::size_t>(bands) + 1, height);
  own[0] = 0;
  int lastRow = 0;
  for (int k = 1; k < bands; ++k) {
    const long long target = static_cast<long long>(height) * k / bands;
    int best = -1;
    for (int r = lastRow + 1; (r + 1) * job.mcuHeight < height && r < mcuRows; ++r) {
      const long long blocks = static_cast<long long>(r) * job.mcusPerRow;
      if (blocks % job.restartInterval != 0 ||
          static_cast<std::size_t>(blocks / job.restartInterval) > markers.size())
        continue;
      if (best < 0 ||
          std::llabs((r + 1LL) * job.mcuHeight - target) < std::llabs((best + 1LL) * job.mcuHeight - target))
        best = r;
    }
    if (best < 0)
      return {};
    lastRow = best;
    after[static_cast<std::size_t>(k)] =
        static_cast<std::size_t>(static_cast<long long>(best) * job.mcusPerRow / job.restartInterval);
    own[static_cast<std::size_t>(k)] = (best + 1) * job.mcuHeight;
  }
  // Skipping makes every band cost what the first one decodes; here the longest band decides.
  const std::vector<int> skipping = bandStarts(height, bands, job.skipCost);
  int longest = 0;
  for (int k = 0; k < bands; ++k)
    longest = std::max(longest, own[static_cast<std::size_t>(k) + 1] - own[static_cast<std::size_t>(k)] +
                                    (k > 0 ? job.mcuHeight : 0));
  if (longest >= skipping[1])
    return {};
  starts = own;
  return after;
}

bool decodeInBands(const std::uint8_t *data, std::size_t size, const JpegJob &plan, ImageBuffer &image,
                   const DecodedRowsWork *work, std::string &error) {
  const int bands = plan.bands;
  std::vector<int> starts = bandStarts(image.height, bands, plan.skipCost);
  std::vector<std::size_t> markers;
  std::vector<std::size_t> after;
  const std::size_t heightAt = plan.restartInterval > 0 ? frameHeightAt(data, plan.entropyStart) : 0;
  if (heightAt > 0) {
    markers = restartMarkers(data, size, plan.entropyStart);
    after = restartBands(plan, image.height, bands, starts, markers);
  }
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
    const std::size_t m = after.empty() ? 0 : after[static_cast<std::size_t>(k)];
    if (m == 0)
      continue;
    // The headers with the height from the origin down, then the entropy data after marker m with the
    // markers that follow numbered again from 0.
    job.origin = job.first - plan.mcuHeight;
    const int rest = image.height - job.origin;
    job.restHeight[0] = static_cast<std::uint8_t>(rest >> 8);
    job.restHeight[1] = static_cast<std::uint8_t>(rest & 0xFF);
    job.pieces.push_back({data, heightAt});
    job.pieces.push_back({job.restHeight, 2});
    job.pieces.push_back({data + heightAt + 2, plan.entropyStart - heightAt - 2});
    std::size_t from = markers[m - 1] + 1;
    for (std::size_t i = m; i < markers.size(); ++i) {
      job.pieces.push_back({data + from, markers[i] - from});
      job.pieces.push_back({&kRestartNumbers[(i - m) & 7], 1});
      from = markers[i] + 1;
    }
    job.pieces.push_back({data + from, size - from});
  }
  // Two bands that skip choose their boundary as they go: a fixed one follows the costs of an average
  // photo, and the band that ends first would wait for the other.
  SplitPoint split;
  if (bands == 2 && after.empty()) {
    split.height = image.height;
    for (int k = 0; k < 2; ++k) {
      jobs[static_cast<std::size_t>(k)].split = &split;
      jobs[static_cast<std::size_t>(k)].splitBand = k;
    }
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
      error = corruptDataReason(job.message);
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
  if (decoded && job.banded && !decodeInBands(data, size, job, out.image, worked ? work : nullptr, error)) {
    out = DecodedImage();
    out.container = ImageContainer::Jpeg;
    return false;
  }
  out.rowsWorked = worked;
  if (!decoded) {
    error = job.refusal ? job.refusal : corruptDataReason(manager.message);
    out = DecodedImage();
    out.container = ImageContainer::Jpeg;
    return false;
  }
  return true;
}
