#include "model/uberparams.h"

#include <algorithm>

#include "platform/params/paramfield.h"

namespace {

using P = VTLParams;

// From v toward the maximum for k > 0, toward 0 for k <= 0, in single precision.
float scaled(float v, float maximum, int k) {
  if (k > 0)
    return v + (maximum - v) * static_cast<float>(std::min(k, 100)) / 100.0f;
  return v * static_cast<float>(std::max(k, -100) + 100) / 100.0f;
}

// Between the field's bounds: toward its maximum for k > 0, toward its minimum for k <= 0.
int scaledInRange(int v, const ParamField &field, int k) {
  const auto low = static_cast<float>(field.minimum);
  const auto high = static_cast<float>(field.maximum);
  const auto value = static_cast<float>(v);
  if (k > 0)
    return static_cast<int>(value + (high - value) * static_cast<float>(std::min(k, 100)) / 100.0f);
  return static_cast<int>(low + (value - low) * static_cast<float>(std::max(k, -100) + 100) / 100.0f);
}

// The value scaled as its row says, in single precision as the slider has always scaled.
void scaleField(const ParamField &field, VTLParams &r, int k) {
  switch (field.scaling) {
  case StrengthScaling::None:
    break;
  case StrengthScaling::TowardMaximum:
    if (const auto *real = std::get_if<float P::*>(&field.member))
      r.**real = scaled(r.**real, static_cast<float>(field.maximum), k);
    else if (const auto *level = std::get_if<int P::*>(&field.member))
      r.**level =
          static_cast<int>(scaled(static_cast<float>(r.**level), static_cast<float>(field.maximum), k));
    break;
  case StrengthScaling::WithinRange:
  case StrengthScaling::WithinRangeReversed: {
    int &value = r.*std::get<int P::*>(field.member);
    value = scaledInRange(value, field, field.scaling == StrengthScaling::WithinRange ? k : -k);
    break;
  }
  }
}

} // namespace

float parameterMaximum(const QString &name) {
  for (const ParamField &field : paramFields()) {
    if (field.usage.key && name == QLatin1String(field.usage.key))
      return field.usage.byRange ? static_cast<float>(field.maximum - field.minimum) : 100.0f;
  }
  return 100.0f;
}

VTLParams scaleByUberStrength(const UberParams &params) {
  const int s = params.uberStrength;
  int b = params.uberBias;
  // Keeps both divisors below away from zero.
  if (b == 100)
    b = 99;
  else if (b == -100)
    b = -99;

  int k;
  if (s - 100 > b)
    k = ((s - 100 - b) * 100) / (100 - b);
  else
    k = (s * 100) / (b + 100) - 100;

  VTLParams r = params;
  if (r.bGroupTone && r.exposureOn && k != 0)
    r.ASSOn = false;

  // The noise detail runs the other way: less kept detail as the strength rises.
  for (const ParamField &field : paramFields())
    scaleField(field, r, k);
  return r;
}
