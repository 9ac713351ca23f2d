#pragma once

#include <string>

#include <json/value.h>

#include "app/facetool/facereport.h"

// The face tool's JSON: {"width", "height", "faces": [{"box", "eyes", "landmarks", "category"}]}, points
// as [x, y] pairs, boxes as [x, y, w, h]; a report made with the analysis adds each face's "analysis"
// (null when the engine keeps none). Each face is one object made by faceJson, so that further findings of a face join it
// there.
Json::Value faceJson(const ReportedFace &face);
Json::Value faceReportJson(const FaceReport &report);
// The report as one line of JSON, without a line end.
std::string faceReportText(const FaceReport &report);
