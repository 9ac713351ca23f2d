#include "platform/pipeline/layercheckpoint.h"

#include "platform/params/paramfield.h"

namespace {

// The fields that a step before the output looks reads.
const std::vector<const ParamField *> &fieldsBeforeOutputLooks() {
  static const std::vector<const ParamField *> fields =
      paramFieldsWhere([](const ParamField &f) { return !f.finalStep; });
  return fields;
}

template <typename T> bool sameOwner(const std::weak_ptr<T> &kept, const std::shared_ptr<T> &current) {
  return current != nullptr && !kept.owner_before(current) && !current.owner_before(kept);
}

} // namespace

bool LayerCheckpoint::madeFrom(const std::shared_ptr<const ImageBuffer> &currentSource,
                               const std::shared_ptr<const EngineSession> &currentSession,
                               std::uint64_t currentFacesRevision,
                               std::uint64_t currentLooksGeneration) const {
  return sameOwner(source, currentSource) && sameOwner(session, currentSession) &&
         facesRevision == currentFacesRevision && looksGeneration == currentLooksGeneration;
}

bool LayerCheckpoint::sameBeforeOutputLooks(const EngineParamRecord &requested) const {
  for (const ParamField *field : fieldsBeforeOutputLooks()) {
    // A group switch is already taken into the fields it gates; no step before the output looks
    // reads one itself.
    if (field->role != ParamRole::Group && !field->sameIn(record, requested))
      return false;
  }
  return true;
}

bool LayerCheckpoint::fits(int pictureWidth, int pictureHeight, int pictureStride) const {
  return width == pictureWidth && height == pictureHeight && stride == pictureStride &&
         pixels.size() == static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
}
