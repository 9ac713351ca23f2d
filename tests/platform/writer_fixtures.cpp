/*
 * Makes the inputs for tests of image writing and reads the results back for comparison. The
 * inputs are synthetic working images, source JPEGs with optional profile and metadata, and ready
 * write requests. JPEG, TIFF and PNG files, as well as working images, are all turned into a
 * Decoded with samples in red-green-blue order, so that one comparison serves them all. Working
 * images hold blue first at 8 bits but red first at 16 bits, and every helper that touches their
 * pixels has to respect that difference.
 */
#include "writer_fixtures.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include "colourprofile.h"

namespace writertest {

ProfileBytes outputProfile(int id) {
  ProfileBytes bytes;
  readWholeFile(profileFilePath(VTL_PLUGIN_DIR, id), bytes);
  return bytes;
}

// The crop covers the whole image, so a test that wants a smaller one changes the request
// afterwards.
ImageWriteRequest writeRequest(const std::string &source, const std::string &output, const std::string &mime,
                               const ImageBuffer &image) {
  ImageWriteRequest request;
  request.sourcePath = source;
  request.outputPath = output;
  request.mimeType = mime;
  request.cropWidth = image.width;
  request.cropHeight = image.height;
  request.profileFolder = VTL_PLUGIN_DIR;
  request.proPhotoProfile = outputProfile(ProPhotoProfileId);
  request.adobeProfile = outputProfile(AdobeRgbProfileId);
  return request;
}

namespace {

// base has to stay the first member: libjpeg only hands back a pointer to it, and the handler
// casts that pointer to the whole struct to reach jump.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg does not expect its fatal error handler to return, so this jumps to the setjmp in
// decodeJpegInto, which then returns false.
void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

// The output and the row buffer belong to the caller, so a jump out of libjpeg skips no destructor
// in this function. The caller also destroys the decompressor, whether decoding worked or not.
bool decodeJpegInto(jpeg_decompress_struct &info, Decoded &out, std::vector<std::uint8_t> &row) {
  JpegErrors *errors = reinterpret_cast<JpegErrors *>(info.err);
  if (setjmp(errors->jump))
    return false;
  // Markers are dropped unless they are asked for before the header is read. Without this line no
  // ICC profile would be found below.
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  JOCTET *icc = nullptr;
  unsigned int iccLength = 0;
  // libjpeg joins the profile's segments into one block from malloc, which has to be freed here
  // once it is copied.
  if (jpeg_read_icc_profile(&info, &icc, &iccLength)) {
    out.icc.assign(icc, icc + iccLength);
    std::free(icc);
  }
  if (info.saw_JFIF_marker)
    out.jfifDensity = info.X_density;
  // The output colour space must be set after the header is read, which chooses a default, and
  // before decompression starts.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  row.resize(static_cast<std::size_t>(out.width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = row.data();
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, &line, 1);
    // Samples are widened to 16 bits but not rescaled: 200 stays 200.
    std::copy(row.begin(), row.end(), out.rgb.begin() + static_cast<std::ptrdiff_t>(y) * out.width * 3);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// Reads from the file when there is one and from memory otherwise. The error handler is installed
// before the decompressor is created, because creating it can already report errors.
Decoded decodeJpegSource(const std::uint8_t *data, std::size_t size, std::FILE *file) {
  Decoded out;
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpegFail;
  jpeg_create_decompress(&info);
  if (file != nullptr)
    jpeg_stdio_src(&info, file);
  else
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  std::vector<std::uint8_t> row;
  out.ok = decodeJpegInto(info, out, row);
  jpeg_destroy_decompress(&info);
  return out;
}

// Pixels without a profile are taken as sRGB. The caller has to close the handle.
cmsHPROFILE openProfile(const std::vector<std::uint8_t> &bytes) {
  if (bytes.empty())
    return cmsCreate_sRGBProfile();
  return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

} // namespace

// Red rises from left to right, green from top to bottom, and blue follows a sine of their
// difference. All three stay within 0 to 1, so rounding to the sample range cannot overflow.
ImageBuffer smoothImage(int width, int height, int bitsPerChannel) {
  ImageBuffer image;
  image.allocateImage(width, height, bitsPerChannel, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A side of one pixel would divide by zero, so its coordinate is fixed at 0.
      const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
      const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
      const double r = u;
      const double g = v;
      const double b = 0.5 + 0.5 * std::sin(6.0 * (u - v));
      if (bitsPerChannel == 8) {
        std::uint8_t *p = image.row(y) + x * 3;
        p[0] = static_cast<std::uint8_t>(std::lround(b * 255));
        p[1] = static_cast<std::uint8_t>(std::lround(g * 255));
        p[2] = static_cast<std::uint8_t>(std::lround(r * 255));
      } else {
        std::uint16_t *p = reinterpret_cast<std::uint16_t *>(image.row(y)) + x * 3;
        p[0] = static_cast<std::uint16_t>(std::lround(r * 65535));
        p[1] = static_cast<std::uint16_t>(std::lround(g * 65535));
        p[2] = static_cast<std::uint16_t>(std::lround(b * 65535));
      }
    }
  return image;
}

// Each pixel records its own position, blue holding x and green holding y, so a test can see where
// a pixel ended up after a crop or turn. The values wrap at 256: x = 300 is stored as 44.
ImageBuffer coordinateImage(int width, int height) {
  ImageBuffer image;
  image.allocateImage(width, height, 8, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = image.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 200;
    }
  return image;
}

// Gives both depths on the 0 to 255 scale. Dividing by 257 maps 65535 exactly to 255 and keeps the
// fractions of 16-bit samples.
void workingRgb(const ImageBuffer &image, int x, int y, double rgb[3]) {
  if (image.bitsPerChannel == 8) {
    const std::uint8_t *p = image.row(y) + x * 3;
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
  } else {
    const std::uint16_t *p = reinterpret_cast<const std::uint16_t *>(image.row(y)) + x * 3;
    for (int c = 0; c < 3; ++c)
      rgb[c] = p[c] / 257.0;
  }
}

void writeSourceJpeg(const std::string &path, int width, int height, const std::vector<std::uint8_t> &icc,
                     int jfifDensity, const std::function<void(Exiv2::Image &)> &edit) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // These fields follow jpeg_set_defaults because it resets them. Unit 1 means dots per inch;
  // without a density, unit 0 with 1 by 1 only states square pixels.
  info.write_JFIF_header = TRUE;
  info.density_unit = jfifDensity > 0 ? 1 : 0;
  info.X_density = info.Y_density = static_cast<UINT16>(jfifDensity > 0 ? jfifDensity : 1);
  jpeg_start_compress(&info, TRUE);
  if (!icc.empty())
    jpeg_write_icc_profile(&info, icc.data(), static_cast<unsigned int>(icc.size()));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      // The products wrap at 256, giving repeating ramps: x = 40 makes 280, stored as 24.
      row[x * 3] = static_cast<std::uint8_t>(x * 7);
      row[x * 3 + 1] = static_cast<std::uint8_t>(info.next_scanline * 5);
      row[x * 3 + 2] = 90;
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
  // The metadata is edited only after the JPEG is complete and closed, since Exiv2 opens the file
  // again by its path.
  if (edit) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    edit(*image);
    image->writeMetadata();
  }
}

// Copies the samples at their own depth without scaling and only reorders the 8-bit ones, so the
// result compares directly with a decoded file of the same depth.
Decoded fromWorkingImage(const ImageBuffer &image) {
  Decoded out;
  out.ok = image.hasPixels();
  out.width = image.width;
  out.height = image.height;
  out.bitsPerChannel = image.bitsPerChannel;
  out.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      std::uint16_t *to = &out.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      if (image.bitsPerChannel == 8) {
        const std::uint8_t *p = image.row(y) + x * 3;
        to[0] = p[2];
        to[1] = p[1];
        to[2] = p[0];
      } else {
        const std::uint16_t *p = reinterpret_cast<const std::uint16_t *>(image.row(y)) + x * 3;
        to[0] = p[0];
        to[1] = p[1];
        to[2] = p[2];
      }
    }
  return out;
}

Decoded decodeJpeg(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return {};
  Decoded out = decodeJpegSource(nullptr, 0, file);
  std::fclose(file);
  return out;
}

Decoded decodeJpeg(const std::vector<std::uint8_t> &bytes) {
  return decodeJpegSource(bytes.data(), bytes.size(), nullptr);
}

// Only interleaved RGB of 8 or 16 bits is decoded. For other layouts the size, depth, compression
// and profile are still filled in, but ok is not set.
Decoded decodeTiff(const std::string &path) {
  Decoded out;
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr)
    return out;
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, samples = 0, compression = 0, photometric = 0, planar = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  // The defaulted getters supply the value the TIFF standard gives to an absent tag, such as one
  // sample per pixel.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  std::uint32_t iccLength = 0;
  void *icc = nullptr;
  // The profile data belongs to libtiff and has to be copied before TIFFClose.
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc != nullptr)
    out.icc.assign(static_cast<std::uint8_t *>(icc), static_cast<std::uint8_t *>(icc) + iccLength);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bitsPerChannel = bits;
  out.tiffCompression = compression;
  if (samples == 3 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG &&
      (bits == 8 || bits == 16)) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    out.ok = true;
    for (std::uint32_t y = 0; y < height && out.ok; ++y) {
      out.ok = TIFFReadScanline(tiff, line.data(), y, 0) == 1;
      for (std::uint32_t i = 0; i < width * 3; ++i)
        out.rgb[y * width * 3 + i] =
            bits == 8 ? line[i] : reinterpret_cast<const std::uint16_t *>(line.data())[i];
    }
  }
  TIFFClose(tiff);
  return out;
}

// The simplified libpng interface converts whatever the file holds to 8-bit RGB, so this does not
// show the file's own depth. It does not hand out the ICC profile either, hence the empty icc.
Decoded decodePng(const std::string &path) {
  Decoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return out;
  out.icc.clear();
  // The format comes first because PNG_IMAGE_SIZE computes the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  out.ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(pixels.begin(), pixels.end());
  png_image_free(&image);
  return out;
}

Exiv2::ExifData readExif(const std::string &path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  return image->exifData();
}

Exiv2::XmpData readXmp(const std::string &path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  return image->xmpData();
}

bool hasKey(const Exiv2::ExifData &exif, const std::string &key) {
  return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}

// Returns the first component of the tag, or -1 when the tag is absent.
long exifLong(const Exiv2::ExifData &exif, const std::string &key) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  return it == exif.end() ? -1 : it->toLong(0);
}

// Takes over the profile and closes it. The first save has no buffer and only reports the size
// needed; the second fills the bytes.
std::vector<std::uint8_t> savedProfileBytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

std::vector<std::uint8_t> adobeRgbProfileBytes() {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  // The exponent 563 / 256 is 2.19921875. One curve serves all three channels, so it is freed
  // once, after the profile has been made.
  cmsToneCurve *curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
  cmsToneCurve *curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return savedProfileBytes(profile);
}

// Averages the CIEDE2000 difference between the decoded pixels, read through the given profile,
// and the original, read as sRGB. The original must be at least as large as the decoded image. A
// failed transform or an empty image gives 1e9, so that a check against an upper limit fails.
double meanColourDifference(const Decoded &decoded, const std::vector<std::uint8_t> &profile,
                            const ImageBuffer &original) {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHPROFILE written = openProfile(profile);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM fromWritten = cmsCreateTransform(written, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsHTRANSFORM fromOriginal = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  // The transforms no longer need the profiles once they are created.
  cmsCloseProfile(lab);
  cmsCloseProfile(written);
  cmsCloseProfile(srgb);
  if (fromWritten == nullptr || fromOriginal == nullptr)
    return 1e9;
  double total = 0.0;
  // Both inputs are brought to 0 to 1, which the floating-point RGB format expects. The original
  // always divides by 255 because workingRgb has already brought it to that scale.
  const double scale = decoded.bitsPerChannel == 16 ? 65535.0 : 255.0;
  for (int y = 0; y < decoded.height; ++y)
    for (int x = 0; x < decoded.width; ++x) {
      double in[3], expected[3];
      for (int c = 0; c < 3; ++c)
        in[c] = decoded.sample(x, y, c) / scale;
      workingRgb(original, x, y, expected);
      for (double &v : expected)
        v /= 255.0;
      cmsCIELab got, want;
      cmsDoTransform(fromWritten, in, &got, 1);
      cmsDoTransform(fromOriginal, expected, &want, 1);
      total += cmsCIE2000DeltaE(&got, &want, 1.0, 1.0, 1.0);
    }
  cmsDeleteTransform(fromWritten);
  cmsDeleteTransform(fromOriginal);
  return decoded.width > 0 && decoded.height > 0
             ? total / (static_cast<double>(decoded.width) * decoded.height)
             : 1e9;
}

// Compares bare names and does not descend into subfolders, though a subfolder itself is listed.
// The order of the result is that of the directory, which is unspecified.
std::vector<std::string> otherFiles(const std::string &folder, const std::vector<std::string> &known) {
  std::vector<std::string> others;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end())
      others.push_back(name);
  }
  return others;
}

} // namespace writertest
