/*
 * Opens a RAW file through LibRaw, develops it under the current settings and copies the result
 * into the caller's sample planes. The prepared image lives either inside LibRaw (m_inLibRaw) or
 * in m_pixels, and steps that alter samples call materialize first to move it across. develop
 * picks the white balance multipliers, runs LibRaw and then applies lens correction, tone and
 * sharpening, in that order; prepareThumbnail can take the embedded picture instead. deliver needs
 * a successful preparation before it, and writes straight from LibRaw when the caller's layout
 * allows it.
 */
#include "engines/raw/rawfile.h"

#include <libraw/libraw.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <thread>

#include "engines/common/processors.h"
#include "engines/raw/lenscorrection.h"
#include "engines/raw/tonecurve.h"

// LibRaw with its output curve reachable, so that the developed image can be copied out on several
// threads (LibRaw's own copy is single-threaded).
class RawDecoder : public LibRaw {
public:
  // The output curve of the development, with LibRaw's automatic brightness.
  void prepareOutputCurve() {
    libraw_internal_data_t *internal = get_internal_data_pointer();
    int whitePoint = 0x2000;
    if (internal->output_data.histogram != nullptr) {
      const libraw_output_params_t &o = imgdata.params;
      int perc = static_cast<int>(imgdata.sizes.width * imgdata.sizes.height * o.auto_bright_thr);
      if (internal->internal_output_params.fuji_width)
        perc /= 2;
      // Highlight modes 0 and 2, the two that develop sets, get the automatic white point. Any
      // other mode keeps 0x2000, which the shift below turns into 65536 when bright is 1.
      if (!((o.highlight & ~2) || o.no_auto_bright)) {
        whitePoint = 0;
        // Each channel is scanned from its brightest bin down until more than perc pixels have
        // been passed, and the highest stopping bin of the channels wins. A bin spans 8 levels, so
        // stopping at bin 4096 gives a white point of 4096 << 3 = 32768 when bright is 1.
        for (int c = 0; c < imgdata.idata.colors; ++c) {
          int val = 0x2000, total = 0;
          while (--val > 32)
            if ((total += internal->output_data.histogram[c][val]) > perc)
              break;
          if (whitePoint < val)
            whitePoint = val;
        }
      }
    }
    // Fills imgdata.color.curve, which copyDeveloped then reads; it has to run after
    // dcraw_process, which collects the histogram.
    gamma_curve(imgdata.params.gamm[0], imgdata.params.gamm[1], 2,
                static_cast<int>((whitePoint << 3) / imgdata.params.bright));
  }
};

namespace {

// LibRaw's flip is a set of bits (1 mirrors columns, 2 mirrors rows, 4 swaps the axes), while the
// TIFF tag numbers the eight cases differently. Flip 6, for example, becomes orientation 6, but
// flip 5 becomes 8. Values outside 0..7 count as upright.
int orientationFromFlip(int flip) {
  static const int table[8] = {1, 2, 4, 3, 5, 8, 6, 7};
  return flip >= 0 && flip < 8 ? table[flip] : 1;
}

// The manager must stay the first member: libjpeg hands back only a pointer to it, and jpegFail
// casts that pointer to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's default handler ends the process, and a replacement must not return, so control jumps
// back to the setjmp in decodeJpeg.
void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// Decodes an embedded JPEG thumbnail into 16-bit RGB; false when it is not a 3-channel JPEG.
bool decodeJpeg(const unsigned char *data, std::size_t size, std::vector<std::uint16_t> &pixels, int &width,
                int &height) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  // Declared before setjmp, so that a jump out of libjpeg does not skip its destructor.
  std::vector<unsigned char> row;
  // Reached a second time, with a nonzero value, when libjpeg reports an error. The output
  // arguments may be partly filled by then, so the caller must ignore them on false.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  row.resize(static_cast<std::size_t>(width) * 3);
  while (info.output_scanline < info.output_height) {
    unsigned char *rows[1] = {row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const std::size_t y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    std::uint16_t *out = pixels.data() + y * static_cast<std::size_t>(width) * 3;
    // Multiplying by 257 stretches 8 bits over the full 16-bit range: 0 stays 0 and 255 becomes
    // 65535.
    for (std::size_t i = 0; i < row.size(); ++i)
      out[i] = static_cast<std::uint16_t>(row[i] * 257);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

} // namespace

// Both are defined here because the header only forward-declares LibRaw, and the unique_ptr needs
// the complete type to delete it.
RawFile::RawFile() = default;
RawFile::~RawFile() = default;

// Parses the metadata only; no sensor data is unpacked, so this costs far less than a development.
bool RawFile::handles(const char *path) {
  std::unique_ptr<LibRaw> raw = std::make_unique<RawDecoder>();
  return raw->open_file(path) == LIBRAW_SUCCESS && raw->imgdata.sizes.width > 0 &&
         raw->imgdata.sizes.height > 0;
}

std::unique_ptr<RawFile> RawFile::open(const char *path) {
  std::unique_ptr<RawFile> file(new RawFile());
  file->m_raw = std::make_unique<RawDecoder>();
  // m_raw has to be set before this line, since fullWidth and fullHeight dereference it.
  if (file->m_raw->open_file(path) != LIBRAW_SUCCESS || file->fullWidth() <= 0 || file->fullHeight() <= 0)
    return nullptr;
  file->m_exif = readRawFileExif(path);
  // What Exiv2 does not find, LibRaw's own parse supplies.
  addIntegerIfMissing(file->m_exif, "TIFFTAG_ORIENTATION",
                      orientationFromFlip(file->m_raw->imgdata.sizes.flip));
  const float iso = file->m_raw->imgdata.other.iso_speed;
  if (iso > 0)
    addIntegerIfMissing(file->m_exif, "TIFFTAG_ISO", static_cast<std::int32_t>(std::lround(iso)));
  return file;
}

int RawFile::fullWidth() const {
  return m_raw->imgdata.sizes.width;
}

int RawFile::fullHeight() const {
  return m_raw->imgdata.sizes.height;
}

// The EXIF text wins and LibRaw's own parse fills in when it is empty; model and lens follow the
// same rule.
std::string RawFile::make() const {
  return !m_exif.make.empty() ? m_exif.make : std::string(m_raw->imgdata.idata.make);
}

std::string RawFile::model() const {
  return !m_exif.model.empty() ? m_exif.model : std::string(m_raw->imgdata.idata.model);
}

std::string RawFile::lens() const {
  return !m_exif.lens.empty() ? m_exif.lens : std::string(m_raw->imgdata.lens.Lens);
}

CameraMatrix RawFile::cameraMatrix() const {
  const libraw_colordata_t &colour = m_raw->imgdata.color;
  // A matrix that LibRaw did not fill is all zeros, so the sum of the absolute values tells
  // whether there is anything to use. Only the first three of the four rows matter here.
  auto usable = [](const float m[4][3]) {
    double sum = 0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        sum += std::fabs(m[r][c]);
    return sum > 1e-6;
  };
  const float(*source)[3] = nullptr;
  if (usable(colour.cam_xyz))
    source = colour.cam_xyz;
  else if (usable(colour.dng_color[1].colormatrix))
    source = colour.dng_color[1].colormatrix;
  else if (usable(colour.dng_color[0].colormatrix))
    source = colour.dng_color[0].colormatrix;
  // Without any camera matrix the sensor is treated as if its channels were linear sRGB, so
  // temperature and tint can still be computed.
  if (source == nullptr)
    return srgbCameraMatrix();
  CameraMatrix matrix;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      matrix.xyzToCamera[r][c] = source[r][c];
  return matrix;
}

// Fills out with red, green and blue multipliers relative to green. A mode that cannot be served
// (a light the matrix cannot represent, custom values that are not positive) falls through to the
// as-shot values. valid turns false when the camera recorded no usable multipliers, and out is
// filled even when the result is false.
bool RawFile::multipliers(double out[3], bool &valid) const {
  const DevelopSettings &s = m_settings;
  const CameraMatrix matrix = cameraMatrix();
  valid = true;
  double temperature = 0, tint = 0;
  if (presetLight(s.whiteBalance, temperature, tint) && multipliersForLight(matrix, temperature, tint, out))
    return true;
  if (s.whiteBalance == 129 &&
      multipliersForLight(matrix, std::clamp(s.temperature, 1500, 25000), std::clamp(s.tint, -150, 150), out))
    return true;
  // Thousandths of green: customRed 2100 and customBlue 1500 give 2.1, 1 and 1.5.
  if (s.whiteBalance == 128 && s.customRed > 0 && s.customBlue > 0) {
    out[0] = s.customRed / 1000.0;
    out[1] = 1.0;
    out[2] = s.customBlue / 1000.0;
    return true;
  }
  // As shot, and the fallback of every mode that cannot be served.
  const libraw_colordata_t &colour = m_raw->imgdata.color;
  const float *shot = colour.cam_mul;
  if (!(shot[0] > 0 && shot[1] > 0 && shot[2] > 0)) {
    valid = false;
    shot = colour.pre_mul;
  }
  if (shot[0] > 0 && shot[1] > 0 && shot[2] > 0) {
    // Scaled so that green is 1: recorded values 2048, 1024, 1536 become 2, 1, 1.5.
    for (int c = 0; c < 3; ++c)
      out[c] = shot[c] / shot[1];
    return true;
  }
  out[0] = out[1] = out[2] = 1.0;
  valid = false;
  return false;
}

bool RawFile::develop(bool halfSize, bool fast) {
  // One number per combination: 0 for the final image, 1 for the high-quality preview, 3 for the
  // fast one. It is compared together with the settings to reuse the last result.
  const int kind = (halfSize ? 1 : 0) + (fast ? 2 : 0);
  if (kind == m_preparedKind && m_settings == m_preparedSettings && (m_pixels || m_inLibRaw))
    return true;
  // Cleared before any work starts, so that a development that fails halfway is not taken for a
  // finished one on the next call.
  m_preparedKind = -1;
  m_pixels.reset();
  m_inLibRaw = false;
  m_raw->free_image();
  libraw_output_params_t &p = m_raw->imgdata.params;
  p.output_bps = 16;
  p.user_flip = 0; // the reader turns the image upright
  p.half_size = halfSize ? 1 : 0;
  p.use_camera_wb = 0;
  p.use_auto_wb = 0;
  bool valid = false;
  // The result can be ignored: on false the multipliers are all 1, which LibRaw can still use.
  // They are kept in the object for whiteBalance to report.
  multipliers(m_usedMultipliers, valid);
  m_usedValid = valid;
  p.user_mul[0] = static_cast<float>(m_usedMultipliers[0]);
  p.user_mul[1] = static_cast<float>(m_usedMultipliers[1]);
  p.user_mul[2] = static_cast<float>(m_usedMultipliers[2]);
  // The fourth entry is the second green of the Bayer pattern and takes the same multiplier as the
  // first.
  p.user_mul[3] = static_cast<float>(m_usedMultipliers[1]);
  p.output_color = m_settings.profile >= 1 && m_settings.profile <= 6 ? m_settings.profile : 1;
  p.highlight = m_settings.highlights > 0 && !fast ? 2 : 0;
  // Unpacking happens once per file. LibRaw keeps the raw data, and free_image drops only the
  // developed image, so later developments start from dcraw_process.
  if (!m_unpacked) {
    if (m_raw->unpack() != LIBRAW_SUCCESS)
      return false;
    m_unpacked = true;
  }
  if (m_raw->dcraw_process() != LIBRAW_SUCCESS)
    return false;
  int width = 0, height = 0, colours = 0, bps = 0;
  m_raw->get_mem_image_format(&width, &height, &colours, &bps);
  if (width <= 0 || height <= 0 || bps != 16 || (colours != 3 && colours != 1))
    return false;
  m_width = width;
  m_height = height;
  m_inLibRaw = true;
  ToneSettings tone;
  tone.exposure = m_settings.exposure;
  tone.blacks = m_settings.blacks;
  tone.fillLight = m_settings.fillLight;
  tone.fillRange = m_settings.fillRange;
  tone.highlights = m_settings.highlights;
  tone.highlightRange = m_settings.highlightRange;
  tone.contrast = m_settings.contrast;
  const bool sharpen = !fast && sharpenChanges(m_settings.sharpen);
  const LensShot shot = lensShot();
  const bool lens = m_settings.lensCorrection && !fast && lensKnown(shot);
  // With nothing left to alter, the image stays in LibRaw and deliver can copy it without an
  // intermediate buffer. Greyscale always goes through materialize, which spreads it over three
  // channels.
  if (!toneIsIdentity(tone) || sharpen || lens || colours != 3) {
    if (!materialize())
      return false;
    if (lens)
      correctLens(m_pixels.get(), width, height, shot);
    // The count is in samples, three per pixel; neutral settings return at once, for example when
    // only sharpening brought us here.
    applyTone(tone, m_pixels.get(), static_cast<std::size_t>(width) * height * 3);
    if (sharpen)
      sharpenImage(m_pixels.get(), width, height, m_settings.sharpen);
  }
  m_preparedKind = kind;
  m_preparedSettings = m_settings;
  return true;
}

LensShot RawFile::lensShot() const {
  LensShot shot;
  shot.make = make();
  shot.model = model();
  shot.lens = lens();
  for (const ExifEntry &entry : m_exif.entries) {
    if (std::strcmp(entry.name, "TIFFTAG_FOCALLENGTH") == 0)
      shot.focalLength = entry.realValue;
    else if (std::strcmp(entry.name, "TIFFTAG_FNUMBER") == 0)
      shot.aperture = entry.realValue;
  }
  // Written as a negation so that NaN also falls back to LibRaw's focal length.
  if (!(shot.focalLength > 0))
    shot.focalLength = m_raw->imgdata.other.focal_len;
  return shot;
}

bool RawFile::prepareFinal() {
  return develop(false, false);
}

bool RawFile::preparePreview(bool highQuality) {
  return develop(true, !highQuality);
}

// With useEmbedded, a thumbnail that is absent, too small or in another format gives false rather
// than a development, so the caller decides whether to ask again without it. Those refusals leave
// the earlier prepared image in place, because the new samples are first gathered in a local
// vector.
bool RawFile::prepareThumbnail(bool useEmbedded, int size) {
  if (size <= 0)
    return false;
  if (useEmbedded) {
    if (m_raw->unpack_thumb() != LIBRAW_SUCCESS)
      return false;
    const libraw_thumbnail_t &thumb = m_raw->imgdata.thumbnail;
    if (std::max<int>(thumb.twidth, thumb.theight) < size || thumb.thumb == nullptr)
      return false;
    std::vector<std::uint16_t> pixels;
    int width = 0, height = 0;
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
      if (!decodeJpeg(reinterpret_cast<const unsigned char *>(thumb.thumb), thumb.tlength, pixels, width,
                      height))
        return false;
    } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3 &&
               thumb.tlength >= static_cast<unsigned>(thumb.twidth) * thumb.theight * 3) {
      width = thumb.twidth;
      height = thumb.theight;
      pixels.resize(static_cast<std::size_t>(width) * height * 3);
      for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(thumb.thumb[i]) * 257);
    } else {
      return false;
    }
    // Drops a development still held by LibRaw; with m_inLibRaw left set, deliver would copy that
    // one instead of the thumbnail.
    m_raw->free_image();
    m_inLibRaw = false;
    setPixels(pixels.size());
    std::copy(pixels.begin(), pixels.end(), m_pixels.get());
    m_width = width;
    m_height = height;
  } else if (!develop(true, true)) {
    return false;
  }
  fitInto(size);
  // The image is now a thumbnail, so a later develop with the same kind and settings must not
  // reuse it.
  m_preparedKind = -1;
  return true;
}

void RawFile::setPixels(std::size_t samples) {
  // Left uninitialised: every sample is written before it is read.
  m_pixels.reset(new std::uint16_t[samples]);
}

bool RawFile::copyDeveloped(std::uint8_t *out, std::size_t rowBytes, int bits) {
  libraw_data_t &d = m_raw->imgdata;
  int width = 0, height = 0, colours = 0, bps = 0;
  m_raw->get_mem_image_format(&width, &height, &colours, &bps);
  // The threaded copy below maps image rows one to one onto output rows, so it needs three
  // colours, no rotation and matching sizes. Everything else goes through LibRaw's own copy.
  if (d.image == nullptr || colours != 3 || d.sizes.flip != 0 || width != d.sizes.iwidth ||
      height != d.sizes.iheight) {
    // LibRaw takes the depth from params; it is put back to 16 afterwards because develop and
    // materialize work at that depth.
    d.params.output_bps = bits;
    const bool copied = m_raw->copy_mem_image(out, static_cast<int>(rowBytes), 0) == LIBRAW_SUCCESS;
    d.params.output_bps = 16;
    return copied;
  }
  // The cast holds because open creates m_raw as a RawDecoder.
  static_cast<RawDecoder *>(m_raw.get())->prepareOutputCurve();
  const std::uint16_t *curve = d.color.curve;
  const std::uint16_t(*image)[4] = d.image;
  // Bands share only data they read and write separate rows, so no locking is needed.
  auto band = [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint16_t(*in)[4] = image + static_cast<std::size_t>(y) * width;
      std::uint8_t *row = out + static_cast<std::size_t>(y) * rowBytes;
      if (bits == 16) {
        std::uint16_t *samples = reinterpret_cast<std::uint16_t *>(row);
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 3; ++c)
            samples[x * 3 + c] = curve[in[x][c]];
      } else {
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 3; ++c)
            row[x * 3 + c] = static_cast<std::uint8_t>(curve[in[x][c]] >> 8);
      }
    }
  };
  const int threads = static_cast<int>(std::clamp(vtlengine::usableProcessors(), 1, 8));
  // Rounded up so the bands cover all rows: 10 rows on 4 threads give 3 per band, and the last
  // worker gets row 9 alone.
  const int rowsPerThread = (height + threads - 1) / threads;
  std::vector<std::thread> workers;
  try {
    for (int t = 1; t < threads && t * rowsPerThread < height; ++t)
      workers.emplace_back(band, t * rowsPerThread, std::min(height, (t + 1) * rowsPerThread));
  } catch (const std::system_error &) {
    // Fewer threads: the rest is done here.
  }
  // First row that no started band covers. In the example above, if only one worker could be
  // started, done is 6 and this thread does rows 0..2 and then 6..9.
  const int done = static_cast<int>(workers.size() + 1) * rowsPerThread;
  band(0, std::min(height, rowsPerThread));
  if (done < height)
    band(done, height);
  // The workers refer to locals of this function, so they must finish before it returns.
  for (std::thread &worker : workers)
    worker.join();
  return true;
}

bool RawFile::materialize() {
  if (!m_inLibRaw)
    return m_pixels != nullptr;
  int width = 0, height = 0, colours = 0, bps = 0;
  m_raw->get_mem_image_format(&width, &height, &colours, &bps);
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  setPixels(pixels * 3);
  if (!copyDeveloped(reinterpret_cast<std::uint8_t *>(m_pixels.get()),
                     static_cast<std::size_t>(width) * colours * 2, 16)) {
    m_pixels.reset();
    return false;
  }
  // The grey samples fill the first third of the buffer. Going from the last pixel to the first,
  // each write lands at or beyond the sample being read, so no grey value is lost before its turn.
  if (colours == 1)
    for (std::size_t i = pixels; i-- > 0;)
      m_pixels[i * 3] = m_pixels[i * 3 + 1] = m_pixels[i * 3 + 2] = m_pixels[i];
  m_raw->free_image();
  m_inLibRaw = false;
  return true;
}

// Only shrinks: an image that already fits is left alone, and may still be inside LibRaw. The
// longer side becomes size and the other follows in proportion, at least 1; 4000x3000 with size
// 1000 gives 1000x750.
void RawFile::fitInto(int size) {
  if (m_width <= size && m_height <= size)
    return;
  if (!materialize())
    return;
  int width = size, height = size;
  if (m_width > m_height)
    height = std::max(1, static_cast<int>(static_cast<double>(size) / m_width * m_height));
  else if (m_height > m_width)
    width = std::max(1, static_cast<int>(static_cast<double>(size) / m_height * m_width));
  std::unique_ptr<std::uint16_t[]> out(new std::uint16_t[static_cast<std::size_t>(width) * height * 3]);
  // Area average: each target pixel covers a block of source pixels.
  for (int y = 0; y < height; ++y) {
    // Source rows y0 up to but not including y1. Consecutive blocks meet without gaps, and the
    // 64-bit product keeps large images from overflowing int. In the 1000x750 example each block
    // is 4x4, so count is 16.
    const int y0 = static_cast<int>(static_cast<long long>(y) * m_height / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * m_height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * m_width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * m_width / width));
      std::uint64_t sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint16_t *row = m_pixels.get() + (static_cast<std::size_t>(sy) * m_width + x0) * 3;
        for (int sx = x0; sx < x1; ++sx, row += 3)
          for (int c = 0; c < 3; ++c)
            sum[c] += row[c];
      }
      const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      // Adding half the count rounds the average to the nearest value.
      for (int c = 0; c < 3; ++c)
        out[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint16_t>((sum[c] + count / 2) / count);
    }
  }
  m_pixels = std::move(out);
  m_width = width;
  m_height = height;
}

bool RawFile::deliver(std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue, int pixelBytes,
                      int rowBytes, int rows, int bits) {
  if ((!m_pixels && !m_inLibRaw) || red == nullptr || green == nullptr || blue == nullptr ||
      rows < m_height || (bits != 8 && bits != 16))
    return false;
  const int sampleBytes = bits / 8;
  // A pixel must have room for three samples and a row for all its pixels; a larger step leaves
  // the bytes between untouched.
  if (pixelBytes < 3 * sampleBytes || rowBytes < m_width * pixelBytes)
    return false;
  if (m_inLibRaw) {
    // Interleaved red, green, blue: LibRaw writes the rows in place at the asked depth.
    if (pixelBytes == 3 * sampleBytes && green == red + sampleBytes && blue == red + 2 * sampleBytes)
      return copyDeveloped(red, static_cast<std::size_t>(rowBytes), bits);
    // Any other layout, such as blue first or a fourth byte per pixel, is written sample by sample
    // from m_pixels.
    if (!materialize())
      return false;
  }
  std::uint8_t *planes[3] = {red, green, blue};
  for (int y = 0; y < m_height; ++y) {
    const std::uint16_t *in = m_pixels.get() + static_cast<std::size_t>(y) * m_width * 3;
    const std::size_t rowOffset = static_cast<std::size_t>(y) * rowBytes;
    for (int c = 0; c < 3; ++c) {
      std::uint8_t *out = planes[c] + rowOffset;
      if (bits == 16) {
        // memcpy because the caller's planes and steps need not be aligned for 16-bit access.
        for (int x = 0; x < m_width; ++x, out += pixelBytes)
          std::memcpy(out, &in[x * 3 + c], 2);
      } else {
        // Rounds to the nearest of 256 levels: 65535 gives 255 and 32768 gives 128. The largest
        // product still fits in 32 bits.
        for (int x = 0; x < m_width; ++x, out += pixelBytes)
          *out = static_cast<std::uint8_t>((in[x * 3 + c] * 255u + 32767u) / 65535u);
      }
    }
  }
  return true;
}

bool RawFile::whiteBalance(int &mode, double &temperature, double &tint) const {
  mode = m_settings.whiteBalance;
  if (mode == 129) {
    temperature = m_settings.temperature;
    tint = m_settings.tint;
    return true;
  }
  double used[3];
  bool valid = false;
  // Green is positive once develop has run and 0 before that, so this tells whether there are used
  // multipliers to report.
  if (m_usedMultipliers[1] > 0) {
    std::copy(m_usedMultipliers, m_usedMultipliers + 3, used);
    valid = m_usedValid;
  } else if (!multipliers(used, valid)) {
    return false;
  }
  // In as-shot mode the answer is refused when the camera recorded no multipliers, since the
  // values used were then only a fallback.
  return lightForMultipliers(cameraMatrix(), used, temperature, tint) && (valid || mode != 0);
}
