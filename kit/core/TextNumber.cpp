#include "kit/core/TextNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kit {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the decimal number in [begin, end) (sign, digits, point, exponent;
// already known not to fit a double) is too large rather than too small: its
// first significant digit stands at a power of ten above 0.
bool BeyondLargest(const char* begin, const char* end) {
  const char* p = begin;
  if (p < end && (*p == '-' || *p == '+'))
    ++p;
  long long power = 0; // power of ten of the first significant digit, + 1
  bool significant = false;
  bool fraction = false;
  for (; p < end && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (!significant && *p != '0') {
      significant = true;
      if (!fraction)
        ++power;
    } else if (significant && !fraction) {
      ++power;
    } else if (!significant && fraction) {
      --power;
    }
  }
  if (!significant)
    return false;
  long long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
      ++p;
    for (; p < end && IsDigit(*p); ++p)
      exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
    if (negative)
      exponent = -exponent;
  }
  return power + exponent > 0;
}

// Reads the number at the start of str into value; false (value untouched)
// when str does not begin with one.
bool ReadLeading(const char* str, double& value) {
  if (!str)
    return false;
  while (*str == ' ' || *str == '\t')
    ++str;
  if (*str == '+')
    ++str;
  std::string text(str);
  std::replace(text.begin(), text.end(), ',', '.');
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  double read = 0.0;
  const auto result = std::from_chars(begin, end, read);
  if (result.ec == std::errc::result_out_of_range) {
    const double sign = *begin == '-' ? -1.0 : 1.0;
    value = BeyondLargest(begin, result.ptr) ? sign * std::numeric_limits<double>::max() : sign * 0.0;
    return true;
  }
  if (result.ec != std::errc())
    return false;
  value = read;
  return true;
}

} // namespace

double ReadLeadingNumber(const char* str) {
  double value = 0.0;
  ReadLeading(str, value);
  return value;
}

bool ReadLeadingFiniteNumber(const char* str, double* value) {
  double read = 0.0;
  if (!ReadLeading(str, read) || !std::isfinite(read))
    return false;
  if (value)
    *value = read;
  return true;
}

} // namespace kit
