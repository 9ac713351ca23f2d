/*
 * Hashes the path's bytes through GLib, so differences in case or separators give different ids.
 */
#include "platform/looks/lookid.h"

#include <glib.h>

std::string lookIdOf(const std::string &relativePath) {
  GChecksum *checksum = g_checksum_new(G_CHECKSUM_MD5);
  g_checksum_update(checksum, reinterpret_cast<const guchar *>(relativePath.data()),
                    static_cast<gssize>(relativePath.size()));
  // Copied first, because freeing the checksum frees its string.
  std::string hex = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  return hex;
}
