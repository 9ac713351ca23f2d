/*
 * Builds the face tool's JSON as a JsonCpp value tree and writes it as one line. faceReportText
 * calls faceReportJson, which makes one object per face with faceJson and then adds the analysis
 * objects to them. Parts the analysis did not find keep their keys and become null or an empty
 * array, so a reader can rely on the same keys in each analysis object.
 */
#include "app/facetool/facereportjson.h"

#include <json/writer.h>

namespace {

Json::Value pointJson(const VTL_POINT &point) {
  Json::Value pair(Json::arrayValue);
  pair.append(point.x);
  pair.append(point.y);
  return pair;
}

Json::Value pointsJson(const std::vector<VTL_POINT> &points) {
  // The explicit array type makes an empty list come out as []; a default Json::Value would be
  // written as null.
  Json::Value list(Json::arrayValue);
  for (const VTL_POINT &point : points)
    list.append(pointJson(point));
  return list;
}

template <std::size_t N> Json::Value valuesJson(const std::array<std::int32_t, N> &values) {
  Json::Value list(Json::arrayValue);
  for (std::int32_t value : values)
    list.append(value);
  return list;
}

Json::Value analysisJson(const ReportedAnalysis &a) {
  Json::Value out(Json::objectValue);
  out["features"] = a.features;
  out["innerLips"] = pointsJson(a.innerLips);
  out["mouthOpening"] = a.mouthOpening;
  // Stays null unless the mouth was found, so a mouth object has all four of its keys.
  Json::Value mouth(Json::nullValue);
  if (a.mouthFound) {
    mouth = Json::Value(Json::objectValue);
    // pointsJson takes a vector, so the fixed pair is listed out into a temporary one.
    mouth["corners"] = pointsJson({a.mouthCorners[0], a.mouthCorners[1]});
    mouth["upperLip"] = pointsJson(a.upperLip);
    mouth["mouthLine"] = pointsJson(a.mouthLine);
    mouth["lowerLip"] = pointsJson(a.lowerLip);
  }
  out["mouth"] = mouth;
  // Both arrays are filled in the same pass, so entry i of irises and entry i of eyelids belong to
  // the same eye.
  Json::Value irises(Json::arrayValue), eyelids(Json::arrayValue);
  for (const ReportedAnalysis::Eye &eye : a.eyes) {
    // One flag covers both eyes, so the loop ends at the first and both arrays stay empty.
    if (!a.irisesFound)
      break;
    Json::Value iris(Json::objectValue);
    iris["centre"] = pointJson(eye.centre);
    iris["radius"] = eye.radius;
    irises.append(iris);
    Json::Value lids(Json::objectValue);
    lids["upper"] = pointJson(eye.upperLid);
    lids["lower"] = pointJson(eye.lowerLid);
    eyelids.append(lids);
  }
  out["irises"] = irises;
  out["eyelids"] = eyelids;
  Json::Value catchlights(Json::arrayValue);
  for (const ReportedAnalysis::Catchlight &light : a.catchlights) {
    if (!a.catchlightsPrepared)
      break;
    Json::Value one(Json::objectValue);
    one["box"] = valuesJson(light.box);
    // light.point holds a value even when no point was found, so the flag decides between the pair
    // and null.
    one["point"] = light.pointFound ? pointJson(light.point) : Json::Value(Json::nullValue);
    catchlights.append(one);
  }
  out["catchlights"] = catchlights;
  Json::Value cheeks(Json::arrayValue);
  for (const auto &box : a.cheeks)
    if (a.cheeksFound)
      cheeks.append(valuesJson(box));
  out["cheeks"] = cheeks;
  Json::Value shape(Json::nullValue);
  if (a.faceShapeFound) {
    shape = Json::Value(Json::objectValue);
    shape["sideLeft"] = a.sideLeft;
    shape["sideRight"] = a.sideRight;
    shape["sides"] = pointsJson({a.sides[0], a.sides[1]});
    shape["headBox"] = pointsJson({a.headBox[0], a.headBox[1], a.headBox[2], a.headBox[3]});
  }
  out["faceShape"] = shape;
  return out;
}

} // namespace

// Leaves out the analysis, which faceReportJson adds because the choice belongs to the whole
// report.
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
  // faces was filled in the order of report.faces, so index i means the same face in both. This
  // has to come before faces is assigned to out, because the assignment stores a copy.
  if (report.withAnalysis)
    for (Json::ArrayIndex i = 0; i < faces.size(); ++i)
      faces[i]["analysis"] = report.faces[i].analysed ? analysisJson(report.faces[i].analysis)
                                                      : Json::Value(Json::nullValue);
  out["faces"] = faces;
  return out;
}

std::string faceReportText(const FaceReport &report) {
  Json::StreamWriterBuilder builder;
  // Empty indentation makes JsonCpp leave out line breaks; runFaceTool adds the line end itself.
  builder["indentation"] = "";
  return Json::writeString(builder, faceReportJson(report));
}
