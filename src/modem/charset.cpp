#include "modem/charset.h"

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

}  // namespace

bool ParseCharset(const std::string& text, Charset& charset) {
  std::string t = Lower(text);
  if (t == "cp437") {
    charset = Charset::kCp437;
  } else if (t == "utf8" || t == "utf-8") {
    charset = Charset::kUtf8;
  } else {
    return false;
  }
  return true;
}

const char* CharsetName(Charset charset) {
  switch (charset) {
    case Charset::kCp437: return "cp437";
    case Charset::kUtf8: return "utf8";
    case Charset::kAuto: break;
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
  if (t.empty()) return Charset::kCp437;
  for (const char* name : kCp437)
    if (StartsWith(t, name)) return Charset::kCp437;
  for (const char* name : kUtf8)
    if (StartsWith(t, name)) return Charset::kUtf8;
  if (t == "st") return Charset::kUtf8;
  // Unknown names: a terminal of today's systems is far more likely than a BBS client
  // that does not say what it is.
  return Charset::kUtf8;
}

void ResolveCharset(CharsetState& state, const std::string& terminal) {
  if (state.charset == Charset::kAuto) state.charset = CharsetForTerminal(terminal);
}

void TranslateToCaller(const CharsetState& state, const char* bytes, size_t count,
                       std::string& out) {
  if (state.charset != Charset::kUtf8 || state.suspended) {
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
  if (state.charset != Charset::kUtf8 || state.suspended) {
    out.append(bytes, count);
    return;
  }
  DecodeUtf8ToCp437(state.decoder, bytes, count, out);
}

void SuspendTranslation(CharsetState& state, bool suspended) {
  state.decoder = Utf8Decoder{};
  state.suspended = suspended;
}

}  // namespace zun
