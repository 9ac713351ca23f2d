/*
 * Manages the detector's doubly linked list of faces and merges repeated detections of one face.
 * MergeFaces groups nodes by overlap, keeps one representative per group with a blended box, then
 * removes weaker faces that still overlap another. Nodes and their buffers belong to the
 * detector's allocator, and FreeFace releases both after taking the node off the list.
 */
#include "faceengine/detector/facenode.h"

#include <initializer_list>

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

std::int64_t overlapArea(const DetectorRegion &a, const DetectorRegion &b) {
  const std::int64_t right = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
  const std::int64_t left = a.x > b.x ? a.x : b.x;
  const std::int64_t bottom = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
  const std::int64_t top = a.y > b.y ? a.y : b.y;
  const std::int64_t ox = right - left;
  const std::int64_t oy = bottom - top;
  return ox > 0 && oy > 0 ? ox * oy : 0;
}

std::int64_t area(const DetectorRegion &r) {
  return std::int64_t(r.width) * r.height;
}

// Overlap above 40 % of both areas.
bool sameFace(const DetectorRegion &a, const DetectorRegion &b) {
  // Both areas must pass, so a small box inside a large one is a different face: 50 x 50 within
  // 100 x 100 overlaps by 2500, and 250000 does not exceed 400000.
  const std::int64_t o = 100 * overlapArea(a, b);
  return o > 40 * area(a) && o > 40 * area(b);
}

std::int32_t blend(std::int32_t member, std::int64_t s, std::int32_t representative, std::int64_t S) {
  // Mean weighted by score, cut to a whole number: 10 with score 100 and 20 with score 300 give
  // 7000 / 400 = 17. The scores must not add up to zero.
  return std::int32_t((s * member + S * representative) / (s + S));
}

void freeBuffers(FaceAllocator *allocator, FaceNode *node) {
  for (void *&buffer : node->buffers) {
    Beauty_Free(allocator, buffer);
    buffer = nullptr;
  }
  for (ProfileDescriptor *profile : {&node->columnProfile, &node->rowProfile}) {
    Beauty_Free(allocator, profile->data);
    *profile = ProfileDescriptor{};
  }
}

bool linked(const FaceNodeList *list, const FaceNode *node) {
  for (const FaceNode *n = list->first; n; n = n->next)
    if (n == node)
      return true;
  return false;
}

} // namespace

void FaceDetector_AppendFace(FaceNodeList *list, FaceNode *node) {
  node->next = nullptr;
  node->previous = list->last;
  if (list->last)
    list->last->next = node;
  else
    list->first = node;
  list->last = node;
}

void FaceDetector_UnlinkFace(FaceNodeList *list, FaceNode *node) {
  // The list ends move only if they point at this node, so a node that was never linked leaves the
  // list intact. The node's links are cleared, so a caller walking the list must save next
  // beforehand.
  if (node->previous)
    node->previous->next = node->next;
  else if (list->first == node)
    list->first = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else if (list->last == node)
    list->last = node->previous;
  node->next = node->previous = nullptr;
}

void FaceDetector_FreeFace(FaceDetector *detector, FaceNode *node) {
  if (!node)
    return;
  // Searching first allows freeing a node that is in no list or in another one.
  if (linked(&detector->faces, node))
    FaceDetector_UnlinkFace(&detector->faces, node);
  freeBuffers(detector->allocator, node);
  Beauty_Free(detector->allocator, node);
}

std::int32_t FaceDetector_ClearFaces(FaceDetector *detector) {
  if (!detector)
    return FaceStatus_BadArgument;
  while (detector->faces.first)
    FaceDetector_FreeFace(detector, detector->faces.first);
  return FaceStatus_Ok;
}

void FaceDetector_MergeFaces(FaceDetector *detector) {
  FaceNodeList &list = detector->faces;
  // The face ids serve as group labels during the merge, so earlier ids are lost.
  for (FaceNode *n = list.first; n; n = n->next)
    n->faceId = 0;
  std::int32_t labels = 0;
  for (FaceNode *seed = list.first; seed; seed = seed->next) {
    if (seed->faceId != 0)
      continue;
    seed->faceId = ++labels;
    // Members are compared with the seed alone, not with each other, so a chain of overlapping
    // boxes does not grow into one group.
    for (FaceNode *m = seed->next; m; m = m->next)
      if (m->faceId == 0 && m->detectAngle == seed->detectAngle && sameFace(seed->trackRect, m->trackRect))
        m->faceId = labels;
  }

  FaceNodeList result{nullptr, nullptr};
  for (std::int32_t label = 1; label <= labels; ++label) {
    FaceNode *frontal = nullptr;
    FaceNode *other = nullptr;
    for (FaceNode *m = list.first; m; m = m->next) {
      if (m->faceId != label || m->score <= 0)
        continue;
      // A frontal detection represents the group even when a profile scores higher. On equal
      // scores the earlier node stays.
      FaceNode *&best = m->detectPose == 0 ? frontal : other;
      if (!best || m->score > best->score)
        best = m;
    }
    FaceNode *rep = frontal ? frontal : other;
    if (!rep)
      continue;
    for (FaceNode *m = list.first; m; m = m->next) {
      // The representative blends with itself too, which leaves its box and publishes it.
      if (m->faceId != label)
        continue;
      const std::int64_t w = m->trackRect.width;
      const std::int64_t r = rep->trackRect.width;
      // Only boxes of similar width take part: for a representative 100 wide, widths 84 to 124
      // pass. The width is read again for each member, as blending may have changed it.
      if (!(80 * w < 100 * r && 100 * r < 120 * w))
        continue;
      const std::int64_t s = m->score;
      const std::int64_t S = rep->score;
      DetectorRegion &box = rep->trackRect;
      box.x = blend(m->trackRect.x, s, box.x, S);
      box.y = blend(m->trackRect.y, s, box.y, S);
      box.width = blend(m->trackRect.width, s, box.width, S);
      box.height = blend(m->trackRect.height, s, box.height, S);
      rep->reportedRect = box;
      rep->lastRawRect = box;
    }
    // Moved out of the list so that the loop freeing the remaining members spares it.
    FaceDetector_UnlinkFace(&list, rep);
    FaceDetector_AppendFace(&result, rep);
  }
  while (list.first)
    FaceDetector_FreeFace(detector, list.first);
  list = result;

  for (FaceNode *a = list.first; a; a = a->next) {
    for (FaceNode *b = list.first; b; b = b->next) {
      if (a == b)
        continue;
      const std::int64_t o = 100 * overlapArea(a->trackRect, b->trackRect);
      // Here covering 40 % of either box is enough and the angle is ignored, so this catches
      // nested boxes and the same face found at two rolls.
      if (!(o > 40 * area(a->trackRect) || o > 40 * area(b->trackRect)))
        continue;
      if ((a->detectPose == 0) == (b->detectPose == 0)) {
        // Between faces of the same kind, area times score decides. On a tie a loses, and its zero
        // score then lets b win when the pair comes up the other way round.
        if (area(a->trackRect) * a->score <= area(b->trackRect) * b->score)
          a->score = 0;
        else
          b->score = 0;
      } else if (a->detectPose != 0) {
        a->score = 0;
      } else {
        b->score = 0;
      }
    }
  }
  for (FaceNode *n = list.first; n;) {
    // Read before the node may be freed.
    FaceNode *next = n->next;
    if (n->score == 0)
      FaceDetector_FreeFace(detector, n);
    n = next;
  }
}
