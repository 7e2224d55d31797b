#include "shared/caller_text.h"

#include <cstdint>

namespace zun {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kStringTerminator8 = 0x9C;

uint8_t At(const std::string& text, size_t i) { return i < text.size() ? uint8_t(text[i]) : 0; }

// 8-bit DCS, SOS, CSI, OSC, PM and APC. In the PC character set these are letters and
// signs (É ÿ ¢ ¥ ₧ ƒ), but a terminal that reads 8-bit controls starts a sequence there.
bool IsEightBitIntroducer(uint8_t b) {
  return b == 0x90 || b == 0x98 || b == 0x9B || b == 0x9D || b == 0x9E || b == 0x9F;
}

// ESC ] (OSC), P (DCS), X (SOS), ^ (PM), _ (APC): a string up to BEL (OSC only) or ST.
bool OpensString(uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }

// The end of the string whose body begins at i: the index past its terminator, or 0
// when it has none.
size_t StringEnd(const std::string& text, size_t i, bool bel_ends) {
  for (; i < text.size(); ++i) {
    uint8_t b = At(text, i);
    if ((bel_ends && b == kBel) || b == kStringTerminator8) return i + 1;
    if (b == kEsc && At(text, i + 1) == '\\') return i + 2;
  }
  return 0;
}

// A CSI whose parameters begin at i: the index past its final byte (0 when it never
// ends), and whether it sets colours only.
size_t CsiEnd(const std::string& text, size_t i, bool& colour) {
  colour = true;
  for (; i < text.size(); ++i) {
    uint8_t b = At(text, i);
    if (b >= 0x40 && b <= 0x7E) {
      colour = colour && b == 'm';
      return i + 1;
    }
    if (b < 0x20 || b > 0x3F) return 0;
    if (!((b >= '0' && b <= '9') || b == ';')) colour = false;
  }
  return 0;
}

// The escape at i (text[i] is ESC): how many bytes it spans, and whether they stay.
size_t EscapeLength(const std::string& text, size_t i, bool& keep) {
  keep = false;
  uint8_t next = At(text, i + 1);
  if (next == '[') {
    size_t end = CsiEnd(text, i + 2, keep);
    if (end == 0) keep = false;
    return end ? end - i : 2;
  }
  if (OpensString(next)) {
    size_t end = StringEnd(text, i + 2, next == ']');
    return end ? end - i : 2;
  }
  size_t j = i + 1;
  while (At(text, j) >= 0x20 && At(text, j) <= 0x2F) ++j;  // intermediates (ESC ( B, ESC # 8)
  if (At(text, j) >= 0x30 && At(text, j) <= 0x7E) return j + 1 - i;
  return 1;  // a lone ESC
}

}  // namespace

std::string CleanCallerText(const std::string& text) {
  std::string kept;
  for (size_t i = 0; i < text.size();) {
    uint8_t b = At(text, i);
    if (b == kEsc) {
      bool keep = false;
      size_t length = EscapeLength(text, i, keep);
      if (keep) kept.append(text, i, length);
      i += length;
    } else if (b == '\r' && At(text, i + 1) == '\n') {
      kept += "\r\n";
      i += 2;
    } else {
      if (b >= 0x20 && b != 0x7F && !IsEightBitIntroducer(b)) kept += char(b);
      ++i;
    }
  }
  return kept;
}

}  // namespace zun
