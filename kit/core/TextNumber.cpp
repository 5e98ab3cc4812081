#include "kit/core/TextNumber.h"

#include <charconv>
#include <cstring>

namespace kit {

double ReadLeadingNumber(const char* str) {
  if (!str)
    return 0.0;
  while (*str == ' ' || *str == '\t')
    ++str;
  if (*str == '+')
    ++str;
  double value = 0.0;
  const char* end = str + std::strlen(str);
  const auto result = std::from_chars(str, end, value);
  if (result.ec != std::errc())
    return 0.0;
  return value;
}

} // namespace kit
