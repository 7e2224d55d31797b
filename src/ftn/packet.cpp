// Type 2+ packets (FTS-0001 with the FSC-0039/0048 additions) read and written byte by
// byte: a 58-byte header, packed messages of fixed fields and zero-ended strings, and
// a zero word at the end.
#include <algorithm>

#include "ftn/ftn.h"
#include "shared/bytes.h"

namespace zun {
namespace {

constexpr uint16_t kPacketType = 2;
constexpr uint16_t kCapabilityType2Plus = 0x0001;
constexpr size_t kPackedFixedSize = 14;  // type word and six fields

// A zero-ended string of at most max bytes (the zero not counted) at pos; moves pos
// past its zero. False when the data ends first.
bool TakeString(std::string_view bytes, size_t& pos, size_t max, std::string& out) {
  size_t end = bytes.find('\0', pos);
  if (end == std::string_view::npos) return false;
  out.assign(bytes.substr(pos, std::min(end - pos, max)));
  pos = end + 1;
  return true;
}

void PutString(std::string& out, const std::string& value, size_t max) {
  std::string v = value.substr(0, max);
  v.erase(std::remove(v.begin(), v.end(), '\0'), v.end());
  out += v;
  out += '\0';
}

void PutWord(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

}  // namespace

bool ReadPacket(std::string_view bytes, Packet& out, std::string& error) {
  out = Packet{};
  error.clear();
  if (bytes.size() < kPacketHeaderSize) {
    error = "shorter than a packet header";
    return false;
  }
  const uint8_t* h = reinterpret_cast<const uint8_t*>(bytes.data());
  if (GetU16(h + 18) != kPacketType) {
    error = "not a type 2 packet";
    return false;
  }
  PacketHeader& p = out.header;
  p.orig.node = GetU16(h + 0);
  p.dest.node = GetU16(h + 2);
  p.year = GetU16(h + 4);
  p.month = GetU16(h + 6) + 1;
  p.day = GetU16(h + 8);
  p.hour = GetU16(h + 10);
  p.minute = GetU16(h + 12);
  p.second = GetU16(h + 14);
  p.orig.net = GetU16(h + 20);
  p.dest.net = GetU16(h + 22);
  p.product_code = uint16_t(h[24] | (h[42] << 8));
  std::string_view password(bytes.data() + 26, kPacketPasswordWidth);
  p.password.assign(password.substr(0, password.find('\0')));
  p.orig.zone = GetU16(h + 34);
  p.dest.zone = GetU16(h + 36);
  uint16_t capability = GetU16(h + 44);
  uint16_t capability_check = uint16_t((h[40] << 8) | h[41]);
  if ((capability & kCapabilityType2Plus) && capability == capability_check) {
    // Type 2+: the zones and points of FSC-0048; a point's net is -1 with the real net
    // in the auxiliary field.
    if (GetU16(h + 46)) p.orig.zone = GetU16(h + 46);
    if (GetU16(h + 48)) p.dest.zone = GetU16(h + 48);
    p.orig.point = GetU16(h + 50);
    p.dest.point = GetU16(h + 52);
    if (p.orig.point && p.orig.net == 0xFFFF) p.orig.net = GetU16(h + 38);
  }
  size_t pos = kPacketHeaderSize;
  while (true) {
    if (pos + 2 > bytes.size()) {
      error = "packet ends without its closing zero";
      return true;
    }
    const uint8_t* m = reinterpret_cast<const uint8_t*>(bytes.data()) + pos;
    uint16_t type = GetU16(m);
    if (type == 0) return true;
    if (type != kPacketType) {
      error = "message of unknown type at byte " + std::to_string(pos);
      return true;
    }
    if (pos + kPackedFixedSize > bytes.size()) {
      error = "packet cut off in a message header";
      return true;
    }
    PackedMessage msg;
    msg.orig_node = GetU16(m + 2);
    msg.dest_node = GetU16(m + 4);
    msg.orig_net = GetU16(m + 6);
    msg.dest_net = GetU16(m + 8);
    msg.attribute = GetU16(m + 10);
    msg.cost = GetU16(m + 12);
    size_t at = pos + kPackedFixedSize;
    // The date is a fixed field of 20 bytes, but some writers end it early: read it as
    // a zero-ended string of at most 20 bytes.
    if (!TakeString(bytes, at, kFtnDateWidth, msg.date_time) ||
        !TakeString(bytes, at, kFtnNameWidth, msg.to) ||
        !TakeString(bytes, at, kFtnNameWidth, msg.from) ||
        !TakeString(bytes, at, kFtnSubjectWidth, msg.subject) ||
        !TakeString(bytes, at, std::string::npos, msg.text)) {
      error = "packet cut off in a message";
      return true;
    }
    out.messages.push_back(std::move(msg));
    pos = at;
  }
}

std::string WritePacket(const Packet& packet) {
  const PacketHeader& p = packet.header;
  uint8_t h[kPacketHeaderSize] = {};
  PutU16(h + 0, uint16_t(p.orig.node));
  PutU16(h + 2, uint16_t(p.dest.node));
  PutU16(h + 4, uint16_t(p.year));
  PutU16(h + 6, uint16_t(p.month > 0 ? p.month - 1 : 0));
  PutU16(h + 8, uint16_t(p.day));
  PutU16(h + 10, uint16_t(p.hour));
  PutU16(h + 12, uint16_t(p.minute));
  PutU16(h + 14, uint16_t(p.second));
  PutU16(h + 18, kPacketType);
  PutU16(h + 20, p.orig.point ? uint16_t(0xFFFF) : uint16_t(p.orig.net));
  PutU16(h + 22, uint16_t(p.dest.net));
  h[24] = uint8_t(p.product_code & 0xFF);
  for (size_t i = 0; i < kPacketPasswordWidth && i < p.password.size(); ++i)
    h[26 + i] = uint8_t(p.password[i]);
  PutU16(h + 34, uint16_t(p.orig.zone));
  PutU16(h + 36, uint16_t(p.dest.zone));
  PutU16(h + 38, p.orig.point ? uint16_t(p.orig.net) : 0);
  h[40] = 0;  // the capability word byte-swapped: its check copy
  h[41] = uint8_t(kCapabilityType2Plus);
  h[42] = uint8_t(p.product_code >> 8);
  PutU16(h + 44, kCapabilityType2Plus);
  PutU16(h + 46, uint16_t(p.orig.zone));
  PutU16(h + 48, uint16_t(p.dest.zone));
  PutU16(h + 50, uint16_t(p.orig.point));
  PutU16(h + 52, uint16_t(p.dest.point));
  std::string out(reinterpret_cast<const char*>(h), sizeof h);
  for (const PackedMessage& m : packet.messages) {
    PutWord(out, kPacketType);
    PutWord(out, m.orig_node);
    PutWord(out, m.dest_node);
    PutWord(out, m.orig_net);
    PutWord(out, m.dest_net);
    PutWord(out, m.attribute);
    PutWord(out, m.cost);
    PutString(out, m.date_time, kFtnDateWidth);
    PutString(out, m.to, kFtnNameWidth);
    PutString(out, m.from, kFtnNameWidth);
    PutString(out, m.subject, kFtnSubjectWidth);
    PutString(out, m.text, std::string::npos);
  }
  PutWord(out, 0);
  return out;
}

}  // namespace zun
