// The host keyboard decoder, as from a terminal and as from a pipe. Bit 7 of the first
// byte picks the mode; a 0x00 after a byte stands for "no further byte came in time".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "pc/keyboard_decoder.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  KeyDecoder decoder;
  decoder.terminal = data[0] & 0x80;
  std::vector<PcKey> keys;
  for (size_t k = 1; k < size; ++k) {
    if (data[k] == 0 && k + 1 < size && data[k + 1] == 0) {
      DecodeKeyTimeout(decoder, keys);
      ++k;
      continue;
    }
    DecodeKeyByte(decoder, data[k], keys);
    FuzzCheck(decoder.pending_len >= 0 && decoder.pending_len <= kMaxKeySequence,
              "pending sequence out of range");
  }
  DecodeKeyTimeout(decoder, keys);
  FuzzCheck(!DecodeKeyPending(decoder), "a sequence still pending after the timeout");
  return 0;
}
