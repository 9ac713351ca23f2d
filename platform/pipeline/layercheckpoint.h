#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/engineparamrecord.h"

class EngineSession;
struct ImageBuffer;

// Layer 0 of a finished correction just before its output looks: the picture's bytes, the record as
// it was requested and the automatic strength its core correction found. A later correction of the same
// picture whose layer 0 differs only in the output looks, the colour deltas or the finishing steps
// starts from here and runs those steps alone; what it gives is byte for byte a full correction.
struct LayerCheckpoint {
  EngineParamRecord record;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
  // The core correction chose a strength and wrote it into the detection record.
  bool wroteStrength = false;
  bool autoStrengthValid = false;
  int autoStrength = 0;

  // What the pixels were made from: the working original, the analysis session, the revision of the
  // session's faces and the generation of the look folders' scan.
  std::weak_ptr<const ImageBuffer> source;
  std::weak_ptr<const EngineSession> session;
  std::uint64_t facesRevision = 0;
  std::uint64_t looksGeneration = 0;

  // Made from this source and session at these revisions.
  bool madeFrom(const std::shared_ptr<const ImageBuffer> &source,
                const std::shared_ptr<const EngineSession> &session, std::uint64_t facesRevision,
                std::uint64_t looksGeneration) const;
  // Every step before the output looks reads the same values in both records.
  bool sameBeforeOutputLooks(const EngineParamRecord &requested) const;
  // Holds a picture of this geometry.
  bool fits(int width, int height, int stride) const;
};
