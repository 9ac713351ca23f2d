#pragma once

#include <QtGlobal>

class VtlImage;

// The memory that the window's loaded photos may hold, in bytes of the machine's memory rather than in
// photos: a 24-megapixel photo at full size holds as much as a score of previews.
struct PreloadBudget {
  // The share of a machine with that much memory (0: not known) for the loaded photos' previews, and
  // for the full-size pixels of the photos that hold them.
  static qint64 previewBytes(quint64 machineBytes);
  static qint64 fullSizeBytes(quint64 machineBytes);
  // The share for the whole photos that preview loads decode at once.
  static qint64 loadBytes(quint64 machineBytes);
  // What a loaded photo holds for its preview, and for its full size while it has it.
  static qint64 previewCost(const VtlImage &image);
  static qint64 fullSizeCost(const VtlImage &image);
  // What its full size will hold once loaded, whether it has it yet or not.
  static qint64 fullSizeLoadCost(const VtlImage &image);
  // What loading its preview decodes and measures at once: the whole photo, whose size the file's header
  // gives when the photo has not been loaded yet.
  static qint64 previewLoadCost(const VtlImage &image);
};
