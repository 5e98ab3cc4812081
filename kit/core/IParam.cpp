/*
 * Implements parameter declaration, value constraining and text conversion. Each Init form goes
 * through InitCommon, which orders the range, fixes the step and display decimals, then constrains
 * the default and stores it as the value. Constrain is the single rule behind Set, FromNormalized
 * and StringToValue. Display texts are value and text pairs matched by exact equality, looked up
 * one way by GetDisplayFor and the other by MapDisplayText.
 */
#include "kit/core/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kit/core/TextNumber.h"

namespace kit {

namespace {

// Decimals needed to show multiples of the step exactly (0.1 -> 1, 1 -> 0,
// 0.25 -> 2), at most 6.
int DecimalsForStep(double step) {
  // NaN, zero, negative or infinite steps give 0 decimals; the tolerance is relative, so large
  // steps still count as whole. Example 0.25: 0.25 and 2.5 are not whole, 25 is, so 2.
  if (!(step > 0.0) || !std::isfinite(step)) return 0;
  double scaled = step;
  for (int d = 0; d < 6; ++d) {
    if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, std::fabs(scaled))) return d;
    scaled *= 10.0;
  }
  return 6;
}

}  // namespace

void IParam::InitCommon(const char* name, EParamType type, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group, EParamUnit unit) {
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  // Reversed bounds are swapped rather than rejected.
  mMin = std::min(minVal, maxVal);
  mMax = std::max(minVal, maxVal);
  mStep = step > 0.0 ? step : 1.0;
  mFlags = flags;
  mUnit = unit;
  mDisplayPrecision = DecimalsForStep(mStep);
  mDisplayTexts.clear();
  // Constrain reads mFlags, mStep and the bounds, so the default can be constrained only after
  // they are set.
  mDefault = Constrain(defaultVal);
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, EParamUnit unit) {
  InitCommon(name, kTypeDouble, defaultVal, minVal, maxVal, step, label, flags, group, unit);
}

void IParam::InitEnum(const char* name, int defaultVal, int nItems, const char* label, int flags,
                      const char* group) {
  // nItems below 1 gives a single item, range 0..0; 3 items give 0..2 with step 1.
  InitCommon(name, kTypeEnum, defaultVal, 0.0, static_cast<double>(std::max(nItems, 1) - 1), 1.0, label,
             flags | kFlagStepped, group, kUnitCustom);
}

void IParam::InitEnum(const char* name, int defaultVal, const std::vector<std::string>& items, int flags,
                      const char* group) {
  InitEnum(name, defaultVal, static_cast<int>(items.size()), "", flags, group);
  for (size_t i = 0; i < items.size(); ++i) SetDisplayText(static_cast<double>(i), items[i].c_str());
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, int flags, const char* group,
                      const char* offText, const char* onText) {
  InitCommon(name, kTypeBool, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group,
             kUnitCustom);
  SetDisplayText(0.0, offText);
  SetDisplayText(1.0, onText);
}

void IParam::SetDisplayText(double value, const char* text) {
  for (auto& entry : mDisplayTexts) {
    // Exact double comparison: a lookup must use the very number given here.
    if (entry.value == value) {
      entry.text = text ? text : "";
      return;
    }
  }
  mDisplayTexts.push_back({value, text ? text : ""});
}

double IParam::Constrain(double value) const {
  if (std::isnan(value)) return mMin;
  // Multiples are counted from zero, not from the minimum: step 0.5, value 1.3 gives round(2.6) =
  // 3, so 1.5, before the clamp.
  if (GetStepped()) value = std::round(value / mStep) * mStep;  // std::round: half away from zero
  return std::clamp(value, mMin, mMax);
}

double IParam::ToNormalized(double value) const {
  const double range = mMax - mMin;
  // A zero range maps every value to 0 instead of dividing by zero. Example -60..0: -15 gives
  // 0.75.
  if (!(range > 0.0)) return 0.0;
  if (std::isnan(value)) return 0.0;
  return std::clamp((value - mMin) / range, 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const {
  if (std::isnan(normalized)) normalized = 0.0;
  normalized = std::clamp(normalized, 0.0, 1.0);
  // Example enum 0..2: 0.6 gives 1.2, which Constrain rounds to 1.
  return Constrain(mMin + normalized * (mMax - mMin));
}

int IParam::GetStepCount() const {
  if (!GetStepped()) return 0;
  // lround rather than a cast, so a quotient a hair below a whole number still counts as that
  // number; 0..1 with step 0.1 gives 10.
  return static_cast<int>(std::lround((mMax - mMin) / mStep));
}

const char* IParam::GetDisplayText(double value) const {
  for (const auto& entry : mDisplayTexts)
    if (entry.value == value) return entry.text.c_str();
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const {
  if (idx < 0 || idx >= NDisplayTexts()) return nullptr;
  const auto& entry = mDisplayTexts[static_cast<size_t>(idx)];
  if (value) *value = entry.value;
  return entry.text.c_str();
}

std::string IParam::GetDisplayFor(double value) const {
  const char* text = GetDisplayText(value);
  // An empty display text falls through to the number.
  if (text && *text) return text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", mDisplayPrecision, value);
  // A value that rounds to zero shows without a minus sign.
  if (buf[0] == '-') {
    bool allZero = true;
    for (const char* p = buf + 1; *p; ++p)
      if (*p != '0' && *p != '.') allZero = false;
    // Example precision 1, value -0.04: "-0.0" becomes "0.0".
    if (allZero) return std::string(buf + 1);
  }
  return buf;
}

bool IParam::MapDisplayText(const std::string& text, double* value) const {
  for (const auto& entry : mDisplayTexts) {
    // Empty texts are skipped, so empty input never matches; the first equal text wins.
    if (!entry.text.empty() && entry.text == text) {
      if (value) *value = entry.value;
      return true;
    }
  }
  return false;
}

bool IParam::StringToValue(const std::string& text, double* value) const {
  // Display texts take precedence over reading a number.
  if (MapDisplayText(text, value)) return true;
  // The reader of the editor's fields: a decimal comma is taken, a number
  // beyond a double reads as the largest one. Text that begins with no
  // finite number ("abc", "nan", "inf") is no value.
  double v = 0.0;
  if (!ReadLeadingFiniteNumber(text.c_str(), &v)) return false;
  if (value) *value = Constrain(v);
  return true;
}

}  // namespace kit
