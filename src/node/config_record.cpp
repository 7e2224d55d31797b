#include <cstring>

#include "node/config_fields.h"
#include "shared/bytes.h"

namespace zun {

NodeConfigRecord NodeConfig;

NodeConfigRecord UnpackConfig(const uint8_t* bytes) {
  NodeConfigRecord c;
  std::memcpy(c.raw.data(), bytes, kNodeConfigSize);
  for (const ConfigField& f : ConfigFields()) {
    for (int k = 0; k < f.count; ++k) {
      const uint8_t* p = bytes + f.offset + k * f.stride;
      switch (f.kind) {
        case ConfigKind::kText:
          *static_cast<std::string*>(f.element(c, k)) = GetPString(p, size_t(f.size));
          break;
        case ConfigKind::kInt16: *static_cast<int16_t*>(f.element(c, k)) = GetI16(p); break;
        case ConfigKind::kByte: *static_cast<uint8_t*>(f.element(c, k)) = p[0]; break;
        case ConfigKind::kUnused: break;
      }
    }
  }
  return c;
}

void PackConfig(const NodeConfigRecord& config, uint8_t* bytes) {
  std::memcpy(bytes, config.raw.data(), kNodeConfigSize);
  NodeConfigRecord c = config;  // the field table hands out mutable elements
  for (const ConfigField& f : ConfigFields()) {
    for (int k = 0; k < f.count; ++k) {
      uint8_t* p = bytes + f.offset + k * f.stride;
      switch (f.kind) {
        case ConfigKind::kText:
          PutPString(p, size_t(f.size), *static_cast<std::string*>(f.element(c, k)));
          break;
        case ConfigKind::kInt16: PutI16(p, *static_cast<int16_t*>(f.element(c, k))); break;
        case ConfigKind::kByte: p[0] = *static_cast<uint8_t*>(f.element(c, k)); break;
        case ConfigKind::kUnused: break;
      }
    }
  }
}

}  // namespace zun
