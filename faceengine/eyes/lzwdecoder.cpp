/*
 * Decompresses LZW data whose codes are packed from the high bit down and grow from 9 toward 16
 * bits. Beauty_LzwDecode reads a code, follows its prefixes through Table and pushes the string to
 * Output, until the end code hands the bytes to the caller. The result is a kit array: a pointer 8
 * bytes into its block, with the byte count just before it. Beauty_KitArrayLength and
 * Beauty_FreeKitArray depend on that layout.
 */
#include "faceengine/eyes/lzwdecoder.h"

#include <cstring>

namespace {

constexpr std::uint32_t kReset = 256;
constexpr std::uint32_t kEnd = 257;
constexpr std::uint32_t kFirstFree = 258;
constexpr std::uint32_t kHeader = 8;

// One string: the string of prefix followed by byte. link is scratch space, set while a string is
// walked backward so that it can be written forward.
struct Entry {
  std::uint16_t prefix;
  std::uint16_t link;
  std::uint8_t byte;
};

// The growing output: a block of header + capacity bytes.
class Output {
public:
  explicit Output(FaceAllocator *allocator) : m_allocator(allocator) { grow(4); }
  ~Output() { Beauty_Free(m_allocator, m_block); }
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;

  bool ok() const { return m_block != nullptr; }
  bool push(std::uint8_t byte) {
    if (m_length == m_capacity && !grow(m_capacity * 2))
      return false;
    m_block[kHeader + m_length++] = byte;
    return true;
  }
  // The finished array, handed over to the caller.
  std::uint8_t *release() {
    const std::uint32_t one = 1;
    std::memcpy(m_block, &one, 4);
    std::memcpy(m_block + 4, &m_length, 4);
    std::uint8_t *array = m_block + kHeader;
    // Ownership passes to the caller; without this the destructor would free the array being
    // returned.
    m_block = nullptr;
    return array;
  }

private:
  bool grow(std::uint32_t capacity) {
    // The first test catches a doubled capacity that wrapped around, the second keeps the block
    // size within a signed 32-bit range.
    if (capacity < m_capacity || capacity > 0x7FFFFFF0u - kHeader)
      return false;
    auto *block = static_cast<std::uint8_t *>(Beauty_Alloc(m_allocator, capacity + kHeader));
    if (!block) {
      Beauty_Free(m_allocator, m_block);
      m_block = nullptr;
      return false;
    }
    std::memset(block + kHeader, 0, capacity);
    if (m_block)
      std::memcpy(block + kHeader, m_block + kHeader, m_length);
    Beauty_Free(m_allocator, m_block);
    m_block = block;
    m_capacity = capacity;
    return true;
  }

  FaceAllocator *m_allocator;
  std::uint8_t *m_block = nullptr;
  std::uint32_t m_capacity = 0;
  std::uint32_t m_length = 0;
};

// The code table, grown by doubling up to 65536 entries.
class Table {
public:
  explicit Table(FaceAllocator *allocator) : m_allocator(allocator) { reset(); }
  ~Table() { Beauty_Free(m_allocator, m_entries); }
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;

  bool ok() const { return m_entries != nullptr; }
  Entry &operator[](std::uint32_t i) { return m_entries[i]; }
  bool reset() {
    if (!m_entries && !resize(512))
      return false;
    // Wipes the strings but keeps the table's size, so a reset after growth needs no new
    // allocation.
    std::memset(static_cast<void *>(m_entries), 0, m_size * sizeof(Entry));
    for (std::uint32_t i = 0; i < 256; ++i)
      m_entries[i].byte = static_cast<std::uint8_t>(i);
    return true;
  }
  bool resize(std::uint32_t size) {
    if (size <= m_size)
      return true;
    auto *entries = static_cast<Entry *>(Beauty_Alloc(m_allocator, size * sizeof(Entry)));
    if (!entries)
      return false;
    std::memset(static_cast<void *>(entries), 0, size * sizeof(Entry));
    if (m_entries)
      std::memcpy(static_cast<void *>(entries), m_entries, m_size * sizeof(Entry));
    Beauty_Free(m_allocator, m_entries);
    m_entries = entries;
    m_size = size;
    return true;
  }

private:
  FaceAllocator *m_allocator;
  Entry *m_entries = nullptr;
  std::uint32_t m_size = 0;
};

} // namespace

std::uint8_t *Beauty_LzwDecode(FaceAllocator *allocator, const std::uint8_t *data) {
  if (!allocator || !data)
    return nullptr;
  std::uint32_t length = 0;
  std::memcpy(&length, data - 4, 4);
  if (length == 0)
    return nullptr;
  Output out(allocator);
  Table table(allocator);
  if (!out.ok() || !table.ok())
    return nullptr;
  std::uint32_t width = 9, limit = 512;
  std::uint16_t next = kFirstFree;
  std::uint32_t bits = 0, buffered = 0, read = 0;
  for (;;) {
    while (buffered < width && read < length) {
      bits = (bits << 8) | data[read++];
      buffered += 8;
    }
    std::uint32_t code;
    if (buffered < width) {
      // The input ended inside a code, so the missing low bits are filled with zeroes.
      code = (bits << (width - buffered)) & ((1u << width) - 1);
      buffered = 0;
    } else {
      // The oldest bits sit highest. Bytes 0x80 0x10 at width 9 give 0x8010 >> 7 = 256, the reset
      // code, and 7 bits stay for the next one.
      code = (bits >> (buffered - width)) & ((1u << width) - 1);
      buffered -= width;
    }
    if (code == kEnd)
      return out.release();
    if (code == kReset) {
      if (!table.reset())
        return nullptr;
      width = 9;
      limit = 512;
      next = kFirstFree;
    } else {
      // Only existing entries may be named, so the first code after a reset has to be a plain
      // byte.
      if (code >= next)
        return nullptr;
      // The new entry is this string plus a byte not known until the next code, whose first byte
      // completes it through next - 1 below. Codes 65, 66, 258, 260 show why that comes before the
      // output: 260 was opened by 258 (AB) and is used at once, so its last byte is filled in with
      // its own first byte, A, and it writes ABA.
      table[next].prefix = static_cast<std::uint16_t>(code);
      // Walk back to the string's first byte, linking each entry to the one after it.
      std::uint32_t c = code;
      while (c >= 256) {
        const std::uint32_t prefix = table[c].prefix;
        table[prefix].link = static_cast<std::uint16_t>(c);
        c = prefix;
      }
      table[static_cast<std::uint16_t>(next - 1)].byte = table[c].byte;
      // Then forward along the links, clearing each once followed.
      for (;;) {
        if (!out.push(table[c].byte))
          return nullptr;
        if (c == code)
          break;
        const std::uint32_t following = table[c].link;
        table[c].link = 0;
        c = following;
      }
      ++next;
      // Widens as soon as next reaches 512, although the largest usable code is then still 511.
      // The encoder has to switch at the same point, and the table must have grown before entry
      // 512 is written.
      if (next >= limit) {
        if (++width > 16)
          return nullptr;
        limit *= 2;
        if (!table.resize(limit))
          return nullptr;
      }
    }
    // The end code cannot fit in the bits left over from a code.
    if (read >= length)
      return nullptr;
  }
}

// Gives 0 for null, which lets Beauty_ReadTemplateHeader ask for the length before it tests the
// pointer.
std::uint32_t Beauty_KitArrayLength(const std::uint8_t *array) {
  std::uint32_t length = 0;
  if (array)
    std::memcpy(&length, array - 4, 4);
  return length;
}

// Steps back over the 8 header bytes, because the allocation begins there and not at the array.
void Beauty_FreeKitArray(FaceAllocator *allocator, std::uint8_t *array) {
  if (allocator && array)
    Beauty_Free(allocator, array - kHeader);
}
