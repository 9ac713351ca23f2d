#pragma once

#include <memory>
#include <string>

#include "platform/io/rawimagedecoder.h"
#include "platform/raw/vtlrawengine.h"

// The image reader's RAW hook over the RAW library: opens the file with a VTLRawEngine, develops it
// with the caller's settings (or the thumbnail settings), as a preview in precalc mode, and keeps the
// engine of the last file it took for the source information and the writer's EXIF.
class RawEngineDecoder : public RawImageDecoder {
public:
  // settings may be null; when given, the file's white balance is written back into it.
  RawEngineDecoder(void *module, VTLRAWParams *settings, bool precalc = false);

  bool develop(const std::string &pathUtf8, bool want16, RawDevelopment &development) override;

  // The engine of the last file taken; null before.
  VTLRawEngine *engine() const { return m_engine.get(); }
  std::unique_ptr<VTLRawEngine> takeEngine() { return std::move(m_engine); }

private:
  void *m_module;
  VTLRAWParams *m_settings;
  bool m_precalc;
  std::unique_ptr<VTLRawEngine> m_engine;
};
