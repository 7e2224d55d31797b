#include "pc/keyboard_decoder.h"

#include "shared/cp437.h"

namespace zun {
namespace {

constexpr uint8_t kEsc = 0x1B;

enum Key { kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
           kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kNoKey };

// The PC keyboard's extended codes: plain, with Shift, with Ctrl, with Alt.
struct KeyCodes {
  uint8_t plain, shift, ctrl, alt;
};
constexpr KeyCodes kCodes[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
};

// Alt + letter: the scan code of the letter's key, A to Z.
constexpr uint8_t kAltLetter[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

PcKey Extended(uint8_t code) { return PcKey{0, code}; }

// xterm's modifier parameter is 1 + Shift(1) + Alt(2) + Ctrl(4).
PcKey WithModifier(Key key, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  const KeyCodes& c = kCodes[key];
  if (bits & 4) return Extended(c.ctrl);
  if (bits & 2) return Extended(c.alt);
  if (bits & 1) return Extended(c.shift);
  return Extended(c.plain);
}

// The key of a final letter shared by CSI and SS3 forms.
Key LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoKey;
  }
}

// ESC [ n ~
Key TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNoKey;
  }
}

// The numbers of a sequence's parameter bytes ("1;5" gives 1 and 5); 1 when omitted.
void Params(const uint8_t* p, int len, int& first, int& second) {
  int values[2] = {0, 0};
  bool seen[2] = {false, false};
  int i = 0;
  for (int k = 0; k < len; ++k) {
    if (p[k] == ';') {
      if (++i > 1) break;
    } else if (p[k] >= '0' && p[k] <= '9') {
      values[i] = values[i] * 10 + (p[k] - '0');
      if (values[i] > 999) values[i] = 999;
      seen[i] = true;
    }
  }
  first = seen[0] ? values[0] : 1;
  second = seen[1] ? values[1] : 1;
}

// A complete CSI sequence (ESC [ params final); false when it names no key.
bool CsiKey(const KeyDecoder& d, PcKey& key) {
  uint8_t final = d.pending[d.pending_len - 1];
  if (d.pending_len == 4 && d.pending[2] == '[') {  // Linux console: ESC [ [ A..E
    if (final < 'A' || final > 'E') return false;
    key = Extended(kCodes[kF1 + (final - 'A')].plain);
    return true;
  }
  int first, modifier;
  Params(d.pending + 2, d.pending_len - 3, first, modifier);
  if (final == 'Z') {  // Shift+Tab
    key = Extended(0x0F);
    return true;
  }
  Key k = final == '~' ? TildeKey(first) : LetterKey(final);
  if (k == kNoKey) return false;
  key = WithModifier(k, modifier);
  return true;
}

void Plain(KeyDecoder& d, uint8_t byte, std::vector<PcKey>& out);

// A terminal's UTF-8, read as every input of the board reads it (shared/cp437.h): a
// malformed sequence or a character CP437 lacks is '?'. An ASCII byte that breaks a
// sequence off is a key of its own.
void Utf8(KeyDecoder& d, uint8_t byte, std::vector<PcKey>& out) {
  bool ascii = false;
  char c = char(byte);
  DecodeUtf8(d.utf8, &c, 1, [&](int32_t code_point) {
    if (code_point >= 0 && code_point < 0x80) {
      ascii = true;
    } else {
      out.push_back(PcKey{uint8_t(Cp437ForDecoded(code_point)), 0});
    }
  });
  if (ascii) Plain(d, byte, out);
}

void Plain(KeyDecoder& d, uint8_t byte, std::vector<PcKey>& out) {
  if (d.terminal && (byte >= 0x80 || d.utf8.needed > 0)) {
    Utf8(d, byte, out);
    return;
  }
  bool was_cr = d.after_cr;
  d.after_cr = byte == '\r';
  if (byte == 0) {
    out.push_back(Extended(0x03));  // Ctrl+@ as the PC reports it
  } else if (byte == '\n' && !d.terminal) {
    if (!was_cr) out.push_back(PcKey{'\r', 0});
  } else {
    out.push_back(PcKey{byte, 0});
  }
}

void Clear(KeyDecoder& d) { d.pending_len = 0; }

// After each byte of a sequence: emits what it completes and clears it, or waits.
void Sequence(KeyDecoder& d, std::vector<PcKey>& out) {
  int len = d.pending_len;
  uint8_t last = d.pending[len - 1];
  if (len == 1) return;
  uint8_t second = d.pending[1];
  if (len == 2) {
    if (second == '[' || second == 'O') return;
    Clear(d);
    if (second == kEsc) {  // the first ESC stood alone
      out.push_back(PcKey{kEsc, 0});
      d.pending[0] = kEsc;
      d.pending_len = 1;
    } else if ((second | 0x20) >= 'a' && (second | 0x20) <= 'z') {
      out.push_back(Extended(kAltLetter[(second | 0x20) - 'a']));
    } else {
      out.push_back(PcKey{kEsc, 0});
      Plain(d, second, out);
    }
    return;
  }
  if (second == 'O') {  // SS3: ESC O [modifier digits] final
    if (last >= '0' && last <= '9' && len < kMaxKeySequence) return;
    Clear(d);
    Key k = LetterKey(last);
    if (k != kNoKey) {
      int modifier = len == 4 ? d.pending[2] - '0' : 1;
      out.push_back(WithModifier(k, modifier));
    } else {  // Alt+O followed by an ordinary key
      out.push_back(Extended(kAltLetter['o' - 'a']));
      Plain(d, last, out);
    }
    return;
  }
  // CSI: ESC [ parameters intermediates final
  if (len == 3 && last == '[') return;  // Linux console function keys
  if (last >= 0x40 && last <= 0x7E) {
    PcKey key;
    if (CsiKey(d, key)) out.push_back(key);
    Clear(d);
    return;
  }
  if (last >= 0x20 && last <= 0x3F && len < kMaxKeySequence) return;
  // Broken off or too long: the sequence is dropped, a control byte still counts.
  Clear(d);
  if (last < 0x20 && last != kEsc) Plain(d, last, out);
  if (last == kEsc) {
    d.pending[0] = kEsc;
    d.pending_len = 1;
  }
}

}  // namespace

void DecodeKeyByte(KeyDecoder& d, uint8_t byte, std::vector<PcKey>& out) {
  if (d.pending_len == 0) {
    if (byte == kEsc) {
      d.utf8 = Utf8Decoder{};
      d.pending[0] = byte;
      d.pending_len = 1;
      d.after_cr = false;
    } else {
      Plain(d, byte, out);
    }
    return;
  }
  d.pending[d.pending_len++] = byte;
  Sequence(d, out);
}

void DecodeKeyTimeout(KeyDecoder& d, std::vector<PcKey>& out) {
  d.utf8 = Utf8Decoder{};
  if (d.pending_len == 0) return;
  int len = d.pending_len;
  Clear(d);
  if (len == 2 && d.pending[1] == 'O') {
    out.push_back(Extended(kAltLetter['o' - 'a']));
    return;
  }
  // ESC alone, or ESC and the start of a sequence that never finished: the keys as typed.
  out.push_back(PcKey{kEsc, 0});
  for (int i = 1; i < len; ++i) Plain(d, d.pending[i], out);
}

bool DecodeKeyPending(const KeyDecoder& d) { return d.pending_len > 0; }

}  // namespace zun
