// Little-endian packing of the fixed byte layouts (CNF, USR, REC, MES ...).
// Records are never read by casting structs: every field goes through these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zun {

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int16_t GetI16(const uint8_t* p) { return int16_t(GetU16(p)); }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }

inline void PutU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutI16(uint8_t* p, int16_t v) { PutU16(p, uint16_t(v)); }
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) { PutU32(p, uint32_t(v)); }

// A length-prefixed string of at most max characters: one length byte, then max bytes.
// A length byte above max is read as max (the field can hold no more).
std::string GetPString(const uint8_t* p, size_t max);
// Writes the value cut to max; the bytes behind the length are left as they were,
// so unused tails of a record read from disk survive a rewrite.
void PutPString(uint8_t* p, size_t max, std::string_view value);
// As PutPString, but the bytes behind the length are zeroed (new records).
void PutPStringClean(uint8_t* p, size_t max, std::string_view value);

}  // namespace zun
