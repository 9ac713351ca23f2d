#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

// Writes a run of one-bits into the middle of a JPEG's scan: no Huffman code, so the header still reads
// and the decoding fails.
inline void breakJpegScan(QByteArray &bytes) {
  const int scan = bytes.indexOf("\xff\xda");
  ASSERT_GT(scan, 0);
  int at = scan + (bytes.size() - scan) / 2;
  while (static_cast<unsigned char>(bytes[at - 1]) == 0xFF)
    ++at;
  for (int i = 0; i < 16; i += 2) {
    bytes[at + i] = '\xff';
    bytes[at + i + 1] = '\0';
  }
}
