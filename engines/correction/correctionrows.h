#pragma once

#include <vector>

#include "engines/correction/correctionplan.h"

namespace vtlengine {

// Where each column of the image falls between two columns of a small layer.
struct ColumnMap {
  std::vector<int> x0, x1;
  std::vector<float> t;
};

// What one image row is corrected from besides its own colour: its luma, its blurred luma (when
// sharpening), and the rows of the small layers at its height (when the plan uses them), one value per
// small column, read through the column map.
struct RowInputs {
  const float *luma = nullptr;
  const float *blurred = nullptr;
  const float *baseA = nullptr;
  const float *baseB = nullptr;
  const float *glow = nullptr;
  const ColumnMap *columns = nullptr;
  float skinHue = 0.0f;
};

// Room for the row passes, reused from row to row.
struct RowWork {
  std::vector<float> red, green, blue, inputMax, ratio, brightened, base, toned, softened;
  std::vector<float> encodedRed, encodedGreen, encodedBlue;
  // The colours that leave 0..1 or pass the shoulder, gathered apart, and where each came from.
  std::vector<float> fitRed, fitGreen, fitBlue, fitInputMax;
  std::vector<int> indices, pendingAt;
  std::vector<unsigned char> pending;
};

// The correction of a row whose colours are in work.red, work.green and work.blue (each at least width
// long), stage by stage over the whole row so that each stage's loop runs several pixels at a time; the
// corrected colours are left there, each pixel with the value correctPixelsOneByOne gives it.
void correctRowApart(const CorrectionPlan &plan, const RowInputs &in, int width, RowWork &work);
// The same correction a pixel at a time: what the passes must give.
void correctPixelsOneByOne(const CorrectionPlan &plan, const RowInputs &in, int width, float *rgb);

// The luma of each pixel of a row whose colours are apart.
void lumaOfPlanes(int width, const float *red, const float *green, const float *blue, float *out);
// A row of interleaved floats split into its red, green and blue.
void splitColours(const float *rgb, int width, float *red, float *green, float *blue);

// applyTintAndBlack over a row of interleaved floats, several pixels at a time, with its values.
void tintAndBlackRow(const CorrectionPlan &plan, int width, float *rgb, RowWork &work);

} // namespace vtlengine
