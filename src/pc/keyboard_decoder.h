// Turns the bytes a host terminal (or a pipe) sends into PC keys: xterm-style escape
// sequences become the PC's extended codes (F1-F12, cursor keys, Ctrl and Alt forms),
// ESC + letter becomes Alt+letter, and a lone ESC is the ESC key once no byte followed
// it in time. No I/O and no clock: the reader says when the wait for a follow-up byte
// is over (DecodeKeyTimeout).
#pragma once
#include <cstdint>
#include <vector>

#include "shared/cp437.h"

namespace zun {

// A key as the BIOS gives it: a character, or ch 0 and the extended code in scan.
struct PcKey {
  uint8_t ch;
  uint8_t scan;
  bool operator==(const PcKey&) const = default;
};

constexpr int kMaxKeySequence = 16;

struct KeyDecoder {
  // From a terminal, LF stays Ctrl+J and UTF-8 is taken back to CP437; from a pipe the
  // bytes are CP437 as they come and LF (or CR LF) is the Enter key.
  bool terminal = false;
  uint8_t pending[kMaxKeySequence] = {};
  int pending_len = 0;
  bool after_cr = false;
  Utf8Decoder utf8;
};

// Feeds one byte; the keys it completes are appended to out.
void DecodeKeyByte(KeyDecoder& decoder, uint8_t byte, std::vector<PcKey>& out);
// No further byte came in time (or the input ended): what is pending becomes keys.
void DecodeKeyTimeout(KeyDecoder& decoder, std::vector<PcKey>& out);
// True while an escape sequence has begun and waits for more bytes.
bool DecodeKeyPending(const KeyDecoder& decoder);

}  // namespace zun
