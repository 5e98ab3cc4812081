/*
 * Gives each parameter source a printable name and reads the first "inputs-outputs" layout of a
 * channel text into two counts.
 */
#include "kit/core/IPlugConfig.h"

#include <cctype>

#include "kit/core/IPlugConstants.h"

namespace kit {

const char* ParamSourceName(EParamSource source) {
  switch (source) {
    case kReset: return "Reset";
    case kHost: return "Host";
    case kPresetRecall: return "Recall";
    case kUI: return "UI";
    default: return "Unknown";
  }
}

bool ParseChannelIOStr(const char* str, int& nInputs, int& nOutputs) {
  nInputs = 0;
  nOutputs = 0;
  if (!str) return false;
  // Needs at least one digit and fails as soon as the running value passes 64: "0064" reads as 64,
  // "65" fails.
  auto readInt = [](const char*& p, int& out) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      v = v * 10 + (*p - '0');
      if (v > 64) return false;  // no layout of ours has more channels
      ++p;
    }
    out = v;
    return true;
  };
  // " 2-2 4-4" skips the leading spaces, reads 2 and 2, and stops at the space before the second
  // layout; "2-2x" and "-2" fail.
  const char* p = str;
  while (*p == ' ') ++p;
  int in = 0, out = 0;
  if (!readInt(p, in) || *p != '-') return false;
  ++p;
  if (!readInt(p, out)) return false;
  if (*p != '\0' && *p != ' ') return false;
  // The counts are written only after the whole layout has been read, so any failure leaves both
  // at 0.
  nInputs = in;
  nOutputs = out;
  return true;
}

}  // namespace kit
