#include "modem/charset.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "shared/cp437.h"

namespace zun {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Code point to CP437 byte for 80h-FFh, built once from the shared table.
int ToCp437(uint32_t code_point) {
  if (code_point < 0x80) return int(code_point);
  static const auto* table = [] {
    auto* t = new std::array<std::pair<uint32_t, uint8_t>, 128>;
    for (int i = 0; i < 128; ++i) (*t)[size_t(i)] = {Cp437CodePoint(uint8_t(0x80 + i)), uint8_t(0x80 + i)};
    std::sort(t->begin(), t->end());
    return t;
  }();
  auto it = std::lower_bound(table->begin(), table->end(), std::make_pair(code_point, uint8_t(0)));
  if (it != table->end() && it->first == code_point) return it->second;
  return -1;
}

void Emit(uint32_t code_point, std::string& out) {
  int byte = ToCp437(code_point);
  out += byte < 0 ? '?' : char(byte);
}

}  // namespace

bool ParseCharset(const std::string& text, Charset& charset) {
  std::string t = Lower(text);
  if (t == "cp437") {
    charset = Charset::Cp437;
  } else if (t == "utf8" || t == "utf-8") {
    charset = Charset::Utf8;
  } else {
    return false;
  }
  return true;
}

const char* CharsetName(Charset charset) {
  switch (charset) {
    case Charset::Cp437: return "cp437";
    case Charset::Utf8: return "utf8";
    case Charset::Auto: break;
  }
  return "auto";
}

Charset CharsetForTerminal(const std::string& terminal) {
  std::string t = Lower(terminal);
  // BBS clients announce themselves with names of their own or ANSI-BBS ones; a
  // plain "ansi" is what DOS-era terminals send.
  static const char* const kCp437[] = {"syncterm", "netrunner", "ansi-bbs", "pcansi", "ansi",
                                       "qodem", "mtelnet", "cterm", "ibmpc", "cp437", "scoansi"};
  static const char* const kUtf8[] = {"xterm", "screen", "tmux", "linux", "putty", "rxvt",
                                      "vt", "alacritty", "kitty", "foot", "konsole", "gnome",
                                      "st-", "wezterm", "iterm", "contour", "eterm"};
  if (t.empty()) return Charset::Cp437;
  for (const char* name : kCp437)
    if (StartsWith(t, name)) return Charset::Cp437;
  for (const char* name : kUtf8)
    if (StartsWith(t, name)) return Charset::Utf8;
  if (t == "st") return Charset::Utf8;
  // Unknown names: a terminal of today's systems is far more likely than a BBS client
  // that does not say what it is.
  return Charset::Utf8;
}

void ResolveCharset(CharsetState& state, const std::string& terminal) {
  if (state.charset == Charset::Auto) state.charset = CharsetForTerminal(terminal);
}

void TranslateToCaller(const CharsetState& state, const char* bytes, size_t count,
                       std::string& out) {
  if (state.charset != Charset::Utf8 || state.suspended) {
    out.append(bytes, count);
    return;
  }
  out.reserve(out.size() + count + count / 2);
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (b < 0x80) {
      out += char(b);
    } else {
      out += Cp437ToUtf8(b);
    }
  }
}

void TranslateFromCaller(CharsetState& state, const char* bytes, size_t count,
                         std::string& out) {
  if (state.charset != Charset::Utf8 || state.suspended) {
    out.append(bytes, count);
    return;
  }
  Utf8Decoder& d = state.decoder;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (d.needed > 0) {
      if ((b & 0xC0) == 0x80) {
        d.code_point = (d.code_point << 6) | (b & 0x3F);
        ++d.length;
        if (--d.needed == 0) {
          bool valid = d.code_point >= d.minimum && d.code_point <= 0x10FFFF &&
                       !(d.code_point >= 0xD800 && d.code_point <= 0xDFFF);
          if (valid) {
            Emit(d.code_point, out);
          } else {
            out += '?';
          }
        }
        continue;
      }
      // The sequence broke off: it counts as one bad character, and this byte starts anew.
      out += '?';
      d = Utf8Decoder{};
    }
    if (b < 0x80) {
      out += char(b);
    } else if (b >= 0xC2 && b <= 0xDF) {
      d = Utf8Decoder{uint32_t(b & 0x1F), 1, 1, 0x80};
    } else if (b >= 0xE0 && b <= 0xEF) {
      d = Utf8Decoder{uint32_t(b & 0x0F), 2, 1, 0x800};
    } else if (b >= 0xF0 && b <= 0xF4) {
      d = Utf8Decoder{uint32_t(b & 0x07), 3, 1, 0x10000};
    } else {
      out += '?';  // a stray continuation byte or one that never starts a sequence
    }
  }
}

void SuspendTranslation(CharsetState& state, bool suspended) {
  state.decoder = Utf8Decoder{};
  state.suspended = suspended;
}

}  // namespace zun
