/*
 * Decides from a few header bytes whether a photo can be opened, and gives a translated reason if
 * not. refusal first rules out what is not a readable regular file, then probeContent picks a
 * format probe by the leading bytes. The probes return a Verdict, and only a doubtful ending of a
 * JPEG or PNG costs a full decode. An empty reason means accepted, which acceptable uses to split
 * a list into kept and refused paths.
 */
#include "document/photofileprobe.h"

#include <cstdint>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "environment/environment.h"
#include "platform/io/imagereader.h"

namespace {

// NeedsDecode is an interim answer: refusal replaces it with Fine or Corrupt by decoding the file.
enum class Verdict { Fine, NotAPhoto, Corrupt, Grey, Palette, Cmyk, NeedsDecode };

std::uint16_t be16(const QByteArray &b, int at) {
  // The casts to unsigned matter because char may be signed, and a byte such as 0xFF would then
  // spread ones over the high byte. Callers check that at + 1 is within the array.
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(b[at]) << 8) |
                                    static_cast<std::uint8_t>(b[at + 1]));
}

std::uint16_t tiff16(const QByteArray &b, qint64 at, bool little) {
  const auto lo = static_cast<std::uint8_t>(b[static_cast<int>(at)]);
  const auto hi = static_cast<std::uint8_t>(b[static_cast<int>(at + 1)]);
  return little ? static_cast<std::uint16_t>(lo | (hi << 8)) : static_cast<std::uint16_t>((lo << 8) | hi);
}

std::uint32_t tiff32(const QByteArray &b, qint64 at, bool little) {
  const std::uint32_t first = tiff16(b, at, little), second = tiff16(b, at + 2, little);
  return little ? (first | (second << 16)) : ((first << 16) | second);
}

std::uint32_t le32(const QByteArray &b, int at) {
  return tiff32(b, at, true);
}

// Walks the marker segments to the frame header: its component count tells the colour model. The file
// must also end with the end-of-image marker; one that does not is decoded whole to be sure.
Verdict probeJpeg(QFile &file) {
  // Skips the two-byte start-of-image marker that probeContent has already matched.
  qint64 at = 2;
  const qint64 size = file.size();
  for (;;) {
    if (!file.seek(at))
      return Verdict::Corrupt;
    // Ten bytes reach as far as the component count of a frame header: marker 2, length 2,
    // precision 1, height 2, width 2, then the count at offset 9. Other segments need only the
    // first four.
    QByteArray head = file.read(10);
    if (head.size() < 4 || static_cast<std::uint8_t>(head[0]) != 0xFF)
      return Verdict::Corrupt;
    const auto marker = static_cast<std::uint8_t>(head[1]);
    if (marker == 0xFF) {
      // Fill bytes before a marker.
      ++at;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA)
      return Verdict::Corrupt; // image data before any frame header
    const std::uint16_t length = be16(head, 2);
    // The length counts its own two bytes but not the marker, so it is at least 2, and the next
    // segment starts at at + 2 + length: from 2 with length 16, at 20.
    if (length < 2 || at + 2 + length > size)
      return Verdict::Corrupt;
    // C4, C8 and CC lie within the range of frame markers but are not frames: Huffman tables, a
    // reserved code and arithmetic-coding conditioning.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (head.size() < 10 || length < 8)
        return Verdict::Corrupt;
      const int components = static_cast<std::uint8_t>(head[9]);
      if (components == 1)
        return Verdict::Grey;
      if (components == 4)
        return Verdict::Cmyk;
      if (components != 3)
        return Verdict::NotAPhoto;
      break;
    }
    at += 2 + length;
  }
  if (!file.seek(size - 2))
    return Verdict::Corrupt;
  return file.read(2) == QByteArray("\xFF\xD9", 2) ? Verdict::Fine : Verdict::NeedsDecode;
}

Verdict probePng(QFile &file, const QByteArray &head) {
  // The signature takes 8 bytes and the whole IHDR chunk 25, together 33. The colour type is at
  // offset 25, after the chunk's length and type, width, height and bit depth.
  if (head.size() < 33 || head.mid(12, 4) != "IHDR")
    return Verdict::Corrupt;
  const int colourType = static_cast<std::uint8_t>(head[25]);
  if (colourType == 3)
    return Verdict::Palette;
  // Bit 2 of the colour type means colour: types 0 and 4 are grey, 2 and 6 pass.
  if ((colourType & 2) == 0)
    return Verdict::Grey;
  if (!file.seek(file.size() - 12))
    return Verdict::Corrupt;
  // A complete file normally ends with the empty IEND chunk of 12 bytes. Other endings, such as
  // extra bytes after it, are left to the decoder.
  return file.read(12) == QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12) ? Verdict::Fine
                                                                         : Verdict::NeedsDecode;
}

// The first directory's photometric interpretation; the rest is left to the reader.
Verdict probeTiff(QFile &file, const QByteArray &head) {
  const bool little = head[0] == 'I';
  const qint64 directory = tiff32(head, 4, little);
  // The TIFF header itself takes 8 bytes, so no directory can start before that. The size check
  // also guarantees the two count bytes read next.
  if (directory < 8 || directory + 2 > file.size() || !file.seek(directory))
    return Verdict::Corrupt;
  const QByteArray countBytes = file.read(2);
  const int count = tiff16(countBytes, 0, little);
  const QByteArray entries = file.read(qint64(count) * 12);
  if (count == 0 || entries.size() < count * 12)
    return Verdict::Corrupt;
  for (int i = 0; i < count; ++i) {
    if (tiff16(entries, i * 12, little) != 262)
      continue;
    const std::uint16_t type = tiff16(entries, i * 12 + 2, little);
    // A 16-bit value sits at the start of the 4-byte value field. In a big-endian file 2 is stored
    // as 00 02 00 00, which would read as 131072 if taken as 32 bits.
    const int photometric = type == 3 ? tiff16(entries, i * 12 + 8, little)
                                      : static_cast<int>(tiff32(entries, i * 12 + 8, little));
    if (photometric == 0 || photometric == 1)
      return Verdict::Grey;
    if (photometric == 3)
      return Verdict::Palette;
    if (photometric == 5)
      return Verdict::Cmyk;
    return Verdict::Fine;
  }
  return Verdict::Fine;
}

// Uncompressed bitmaps must hold every row their header promises.
Verdict probeBmp(QFile &file, const QByteArray &head) {
  // Covers the header up to the compression field, which occupies bytes 30 to 33.
  if (head.size() < 34)
    return Verdict::Corrupt;
  const int bits = tiff16(head, 28, true);
  if (bits > 0 && bits <= 8)
    return Verdict::Palette;
  const std::uint32_t compression = le32(head, 30);
  const auto width = static_cast<std::int32_t>(le32(head, 18));
  auto height = static_cast<std::int32_t>(le32(head, 22));
  // A negative height marks rows stored from the top down and is made positive below. INT32_MIN
  // has no positive counterpart in 32 bits, so it is kept out of the negation.
  if ((bits == 24 || bits == 32) && compression == 0 && width > 0 && height != 0 && height != INT32_MIN) {
    if (height < 0)
      height = -height;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4, so 16
    // bytes. The 64-bit arithmetic keeps large dimensions from overflowing.
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    if (le32(head, 10) + stride * height > file.size())
      return Verdict::Corrupt;
  }
  return Verdict::Fine;
}

Verdict probeContent(QFile &file) {
  const QByteArray head = file.read(64);
  if (head.size() >= 3 && head.startsWith("\xFF\xD8\xFF"))
    return probeJpeg(file);
  if (head.startsWith("\x89PNG\r\n\x1A\n"))
    return probePng(file, head);
  // The size check lets probeTiff read the directory offset in bytes 4 to 7. The explicit lengths
  // are needed because the signatures contain a zero byte, at which a plain C string would end.
  if (head.size() >= 8 &&
      (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))))
    return probeTiff(file, head);
  if (head.startsWith("BM"))
    return probeBmp(file, head);
  return Verdict::NotAPhoto;
}

} // namespace

QString PhotoFileProbe::refusal(const QString &path) {
  const QFileInfo info(path);
  if (!info.exists())
    return tr("the file does not exist");
  if (info.isDir())
    return tr("a folder, not a photo");
  // A FIFO, a device or a socket: opening it could wait for ever.
  if (!info.isFile())
    return tr("not a photo (not a regular file)");
  if (info.size() == 0)
    return tr("an empty file, not a photo");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return tr("cannot be read (%1)").arg(file.errorString());
  // Raw files are accepted by their suffix once they open; their content is not probed.
  if (Environment::isRawExtension(info.suffix()))
    return QString();
  Verdict verdict = probeContent(file);
  file.close();
  if (verdict == Verdict::NeedsDecode) {
    ImageReadRequest request;
    request.wantPreview = false;
    ImageReadResult result;
    // The decoded image is dropped; only success or failure counts.
    verdict = readImageFile(path.toUtf8().toStdString(), request, result) ? Verdict::Fine : Verdict::Corrupt;
  }
  switch (verdict) {
  case Verdict::Fine:
  case Verdict::NeedsDecode:
    return QString();
  case Verdict::NotAPhoto:
    return tr("not a photo");
  case Verdict::Corrupt:
    return tr("corrupt: the file is damaged or cut short");
  case Verdict::Grey:
    return tr("grey-scale photos are not supported");
  case Verdict::Palette:
    return tr("palette (indexed-colour) photos are not supported");
  case Verdict::Cmyk:
    return tr("CMYK photos are not supported");
  }
  return QString();
}

QStringList PhotoFileProbe::acceptable(const QStringList &paths, QList<Refused> *refused) {
  QStringList kept;
  for (const QString &path : paths) {
    const QString reason = refusal(path);
    if (reason.isEmpty())
      kept.append(path);
    else if (refused != nullptr)
      refused->append({path, reason});
  }
  return kept;
}

QString PhotoFileProbe::describe(const QList<Refused> &refused) {
  QStringList lines;
  for (const Refused &file : refused) {
    // An empty line of a host's list of photos would otherwise start its line with the colon alone.
    const QString name = file.path.isEmpty() ? tr("(an empty path)") : QDir::toNativeSeparators(file.path);
    lines.append(tr("%1: %2").arg(name, file.reason));
  }
  return lines.join(QLatin1Char('\n'));
}
