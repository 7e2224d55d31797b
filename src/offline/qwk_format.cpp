// The fixed pieces of the packet format: the 128-byte message header, written and read
// field by field, and the old Microsoft binary single of the .NDX files.
#include <cstring>

#include "offline/offline.h"
#include "shared/bytes.h"

namespace zun {
namespace {

// A text field: left-aligned, filled with blanks, cut at its width.
void PutField(uint8_t* at, size_t width, const std::string& value) {
  std::memset(at, ' ', width);
  std::memcpy(at, value.data(), value.size() < width ? value.size() : width);
}

// A field's text without the blanks (or NULs some readers leave) that fill it.
std::string GetField(const uint8_t* at, size_t width) {
  size_t end = width;
  while (end > 0 && (at[end - 1] == ' ' || at[end - 1] == 0)) --end;
  return std::string(reinterpret_cast<const char*>(at), end);
}

// Offsets and widths of the header's fields.
constexpr size_t kNumberAt = 1, kNumberWidth = 7;
constexpr size_t kDateAt = 8, kDateWidth = 8;
constexpr size_t kTimeAt = 16, kTimeWidth = 5;
constexpr size_t kToAt = 21, kFromAt = 46, kSubjectAt = 71;
constexpr size_t kPasswordAt = 96, kPasswordWidth = 12;
constexpr size_t kReplyAt = 108, kReplyWidth = 8;
constexpr size_t kBlocksAt = 116, kBlocksWidth = 6;
constexpr size_t kActiveAt = 122, kConferenceAt = 123, kLogicalAt = 125, kNetTagAt = 127;

}  // namespace

void PackQwkHeader(const QwkHeader& h, uint8_t* bytes) {
  bytes[0] = uint8_t(h.Status);
  PutField(bytes + kNumberAt, kNumberWidth, h.Number);
  PutField(bytes + kDateAt, kDateWidth, h.Date);
  PutField(bytes + kTimeAt, kTimeWidth, h.Time);
  PutField(bytes + kToAt, kQwkFieldWidth, h.To);
  PutField(bytes + kFromAt, kQwkFieldWidth, h.From);
  PutField(bytes + kSubjectAt, kQwkFieldWidth, h.Subject);
  PutField(bytes + kPasswordAt, kPasswordWidth, h.Password);
  PutField(bytes + kReplyAt, kReplyWidth, h.ReplyTo);
  PutField(bytes + kBlocksAt, kBlocksWidth, h.Blocks);
  bytes[kActiveAt] = h.Active;
  PutU16(bytes + kConferenceAt, h.Conference);
  PutU16(bytes + kLogicalAt, h.LogicalNumber);
  bytes[kNetTagAt] = uint8_t(h.NetTag);
}

QwkHeader UnpackQwkHeader(const uint8_t* bytes) {
  QwkHeader h;
  h.Status = char(bytes[0]);
  h.Number = GetField(bytes + kNumberAt, kNumberWidth);
  h.Date = GetField(bytes + kDateAt, kDateWidth);
  h.Time = GetField(bytes + kTimeAt, kTimeWidth);
  h.To = GetField(bytes + kToAt, kQwkFieldWidth);
  h.From = GetField(bytes + kFromAt, kQwkFieldWidth);
  h.Subject = GetField(bytes + kSubjectAt, kQwkFieldWidth);
  h.Password = GetField(bytes + kPasswordAt, kPasswordWidth);
  h.ReplyTo = GetField(bytes + kReplyAt, kReplyWidth);
  h.Blocks = GetField(bytes + kBlocksAt, kBlocksWidth);
  h.Active = bytes[kActiveAt];
  h.Conference = GetU16(bytes + kConferenceAt);
  h.LogicalNumber = GetU16(bytes + kLogicalAt);
  h.NetTag = char(bytes[kNetTagAt]);
  return h;
}

// The Microsoft binary single: byte 3 the exponent (biased by 128, the mantissa read as
// 0.1xxx in binary), bit 7 of byte 2 the sign, the rest the mantissa below its hidden
// leading 1. Zero is an exponent of 0.
void PackMbfNumber(uint32_t value, uint8_t* bytes) {
  if (value == 0) {
    PutU32(bytes, 0);
    return;
  }
  if (value > (1u << 24)) value = 1u << 24;  // beyond the 24 bits of the mantissa
  int bits = 0;
  while (bits < 32 && (value >> bits) != 0) ++bits;
  uint32_t mantissa = (value << (24 - bits)) & 0x7FFFFFu;
  PutU32(bytes, (uint32_t(128 + bits) << 24) | mantissa);
}

bool UnpackMbfNumber(const uint8_t* bytes, uint32_t& value) {
  uint32_t word = GetU32(bytes);
  uint32_t exponent = word >> 24;
  if (exponent == 0) {
    value = 0;
    return true;
  }
  if (word & 0x800000u) return false;  // negative
  int bits = int(exponent) - 128;
  if (bits < 1 || bits > 24) return false;
  uint32_t mantissa = (word & 0x7FFFFFu) | 0x800000u;
  uint32_t dropped = mantissa & ((1u << (24 - bits)) - 1);
  if (dropped != 0) return false;  // a fraction
  value = mantissa >> (24 - bits);
  return true;
}

}  // namespace zun
