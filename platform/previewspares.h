#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/imagebuffer.h"

struct LayerCheckpoint;

// What a preview correction of a photo being edited leaves for the next one: its working copy and the
// pixel storage of the checkpoint that its own replaced. A slider's steps then correct in memory that is
// already there instead of in fresh pages. Concurrent corrections each take what is there and give back
// what they end with; a spare that does not fit is simply let go. A photo no longer edited keeps none,
// not even what a correction still running gives back.
class PreviewSpares {
public:
  // A copy of source, made in the spare working copy when that has source's geometry.
  ImageBuffer copyOf(const ImageBuffer &source);
  // Empty pixels with the spare checkpoint's storage, for a new checkpoint to be kept into.
  std::vector<std::uint8_t> checkpointStorage();
  void keepWorkingCopy(ImageBuffer working);
  // Takes the pixel storage of a checkpoint that nothing else holds any more.
  void recycle(std::shared_ptr<const LayerCheckpoint> replaced);
  // Lets the spares go (the photo is closed or reloaded).
  void clear();
  // While not keeping (the user edits another photo), the spares are let go and so is whatever a
  // correction gives back. Not keeping is the start: a photo corrected in the background (preloaded,
  // synchronised) keeps nothing until it is edited.
  void setKeeping(bool keeping);
  // The bytes of pixel storage held for the next correction.
  std::size_t heldBytes();

private:
  std::mutex m_lock;
  ImageBuffer m_working;
  std::vector<std::uint8_t> m_checkpointStorage;
  bool m_keeping = false;
};
