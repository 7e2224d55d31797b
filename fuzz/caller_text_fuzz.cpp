// The cleaning of caller text: whatever comes in, what comes out holds no escape
// sequence but colour, no control byte but CR LF pairs and no 8-bit introducer, is no
// longer than the input, and cleaning it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "shared/caller_text.h"

using namespace zun;

namespace {

bool IsIntroducer(uint8_t b) {
  return b == 0x90 || b == 0x98 || b == 0x9B || b == 0x9D || b == 0x9E || b == 0x9F;
}

// ESC [ digits and semicolons m, starting at i; the index past it, or 0.
size_t ColourEnd(const std::string& text, size_t i) {
  if (i + 2 >= text.size() || text[i + 1] != '[') return 0;
  for (size_t j = i + 2; j < text.size(); ++j) {
    char c = text[j];
    if (c == 'm') return j + 1;
    if (!((c >= '0' && c <= '9') || c == ';')) return 0;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string typed(reinterpret_cast<const char*>(data), size);
  std::string kept = CleanCallerText(typed);
  FuzzCheck(kept.size() <= typed.size(), "the cleaned text grew");
  FuzzCheck(CleanCallerText(kept) == kept, "cleaning the cleaned text changed it");
  for (size_t i = 0; i < kept.size();) {
    uint8_t b = uint8_t(kept[i]);
    if (b == 0x1B) {
      size_t end = ColourEnd(kept, i);
      FuzzCheck(end != 0, "an escape sequence other than colour was kept");
      i = end;
      continue;
    }
    if (b == '\r') {
      FuzzCheck(i + 1 < kept.size() && kept[i + 1] == '\n', "a CR without its LF was kept");
      i += 2;
      continue;
    }
    FuzzCheck(b >= 0x20 && b != 0x7F, "a control byte was kept");
    FuzzCheck(!IsIntroducer(b), "an 8-bit introducer was kept");
    ++i;
  }
  return 0;
}
