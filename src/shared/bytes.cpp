#include "shared/bytes.h"

#include <algorithm>
#include <cstring>

namespace zun {

std::string GetPString(const uint8_t* p, size_t max) {
  size_t len = std::min<size_t>(p[0], max);
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}

void PutPString(uint8_t* p, size_t max, std::string_view value) {
  size_t len = std::min(value.size(), max);
  p[0] = uint8_t(len);
  std::memcpy(p + 1, value.data(), len);
}

void PutPStringClean(uint8_t* p, size_t max, std::string_view value) {
  std::memset(p + 1, 0, max);
  PutPString(p, max, value);
}

}  // namespace zun
