#include "app/facetool/facereportjson.h"

#include <json/writer.h>

namespace {

Json::Value pointJson(const VTL_POINT &point) {
  Json::Value pair(Json::arrayValue);
  pair.append(point.x);
  pair.append(point.y);
  return pair;
}

} // namespace

Json::Value faceJson(const ReportedFace &face) {
  Json::Value out(Json::objectValue);
  Json::Value box(Json::arrayValue);
  for (std::int32_t value : face.box)
    box.append(value);
  out["box"] = box;
  Json::Value eyes(Json::arrayValue);
  for (const VTL_POINT &eye : face.eyes)
    eyes.append(pointJson(eye));
  out["eyes"] = eyes;
  Json::Value landmarks(Json::arrayValue);
  for (const VTL_POINT &point : face.landmarks)
    landmarks.append(pointJson(point));
  out["landmarks"] = landmarks;
  out["category"] = face.category;
  return out;
}

Json::Value faceReportJson(const FaceReport &report) {
  Json::Value out(Json::objectValue);
  out["width"] = report.width;
  out["height"] = report.height;
  Json::Value faces(Json::arrayValue);
  for (const ReportedFace &face : report.faces)
    faces.append(faceJson(face));
  out["faces"] = faces;
  return out;
}

std::string faceReportText(const FaceReport &report) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, faceReportJson(report));
}
