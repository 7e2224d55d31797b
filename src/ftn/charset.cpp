// The character set of a message's text (its CHRS kludge) to the base's CP437.
#include <cctype>

#include "ftn/ftn.h"
#include "shared/cp437.h"

namespace zun {
namespace {

// The charset name of a CHRS value ("UTF-8 4" gives "UTF-8").
std::string CharsetName(std::string_view chrs) {
  std::string name(chrs.substr(0, chrs.find(' ')));
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

bool IsUtf8(const std::string& name) { return name == "UTF-8" || name == "UTF8"; }
bool IsLatin1(const std::string& name) { return name == "LATIN-1" || name == "ISO-8859-1"; }

}  // namespace

bool CharsetIsTranslated(std::string_view chrs) {
  std::string name = CharsetName(chrs);
  return IsUtf8(name) || IsLatin1(name);
}

std::string TextToCp437(std::string_view text, std::string_view chrs) {
  std::string name = CharsetName(chrs);
  std::string out;
  if (IsUtf8(name)) {
    Utf8Decoder decoder;
    out.reserve(text.size());
    DecodeUtf8ToCp437(decoder, text.data(), text.size(), out);
    if (decoder.needed > 0) out += '?';
    return out;
  }
  if (IsLatin1(name)) {
    // Latin-1's code points are its bytes.
    std::string utf8;
    for (char c : text) {
      auto b = uint8_t(c);
      if (b < 0x80) {
        utf8 += c;
      } else {
        utf8 += char(0xC0 | (b >> 6));
        utf8 += char(0x80 | (b & 0x3F));
      }
    }
    return TextToCp437(utf8, "UTF-8");
  }
  return std::string(text);
}

}  // namespace zun
