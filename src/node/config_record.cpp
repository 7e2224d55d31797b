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
        case ConfigKind::Text:
          *static_cast<std::string*>(f.element(c, k)) = GetPString(p, size_t(f.size));
          break;
        case ConfigKind::Int16: *static_cast<int16_t*>(f.element(c, k)) = GetI16(p); break;
        case ConfigKind::Byte: *static_cast<uint8_t*>(f.element(c, k)) = p[0]; break;
        case ConfigKind::Unused: break;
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
        case ConfigKind::Text:
          PutPString(p, size_t(f.size), *static_cast<std::string*>(f.element(c, k)));
          break;
        case ConfigKind::Int16: PutI16(p, *static_cast<int16_t*>(f.element(c, k))); break;
        case ConfigKind::Byte: p[0] = *static_cast<uint8_t*>(f.element(c, k)); break;
        case ConfigKind::Unused: break;
      }
    }
  }
}

}  // namespace zun
