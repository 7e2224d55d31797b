// The caller's character set: the CP437/UTF-8 tables both ways, characters split
// across reads, malformed UTF-8, the choice from the terminal type, and the transfer
// switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/charset.h"

namespace zun {
namespace {

CharsetState Utf8() {
  CharsetState s;
  s.charset = Charset::kUtf8;
  return s;
}

std::string ToCaller(const std::string& cp437) {
  std::string out;
  TranslateToCaller(Utf8(), cp437.data(), cp437.size(), out);
  return out;
}

std::string FromCaller(CharsetState& s, const std::string& utf8) {
  std::string out;
  TranslateFromCaller(s, utf8.data(), utf8.size(), out);
  return out;
}

std::string FromCaller(const std::string& utf8) {
  CharsetState s = Utf8();
  return FromCaller(s, utf8);
}

// The glyphs of bytes 80h to FFh, sixteen a row, written out here rather than taken
// from the table the code uses (FFh is the no-break space).
const char* const kUpperHalf[] = {
    "Ç ü é â ä à å ç ê ë è ï î ì Ä Å",
    "É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ",
    "á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »",
    "░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐",
    "└ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧",
    "╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀",
    "α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩",
    "≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■  "
};

std::vector<std::string> UpperHalfGlyphs() {
  std::vector<std::string> glyphs;
  for (const char* row : kUpperHalf) {
    std::string text = row;
    for (size_t start = 0;;) {
      size_t blank = text.find(' ', start);
      glyphs.push_back(text.substr(start, blank - start));
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
  }
  return glyphs;
}

TEST(Charset, EveryByteGoesOutAsItsGlyphAndComesBackAsItself) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  std::string utf8 = ToCaller(all);
  // Control bytes and ASCII are untouched, so ANSI sequences pass.
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(ToCaller(std::string(1, char(b))), std::string(1, char(b))) << b;
  }
  const std::vector<std::string> glyphs = UpperHalfGlyphs();
  ASSERT_EQ(glyphs.size(), 128u);
  for (int b = 128; b < 256; ++b) {
    EXPECT_EQ(ToCaller(std::string(1, char(b))), glyphs[size_t(b - 128)]) << b;
  }
  EXPECT_EQ(ToCaller("\xC9\xCD\xBB\xBA\xC8\xBC"), "╔═╗║╚╝");
  EXPECT_EQ(ToCaller("caf\x82 \xDB\xB0"), "café █░");
  EXPECT_EQ(ToCaller("\x1b[1;33m\x9c"), "\x1b[1;33m£");
  // Back again, whole and one byte per read: every split point.
  EXPECT_EQ(FromCaller(utf8), all);
  CharsetState s = Utf8();
  std::string bytewise;
  for (char c : utf8) bytewise += FromCaller(s, std::string(1, c));
  EXPECT_EQ(bytewise, all);
}

TEST(Charset, WhatCp437LacksAndMalformedUtf8BecomeQuestionMarks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\xE2\x82\xAC", "?"},          // the euro sign: not in CP437
      {"\xE2\x98\xBA", "?"},          // the glyph of 01h: never a control byte
      {"\x80x", "?x"},                // a stray continuation byte
      {"\xC3x", "?x"},                // a sequence broken off
      {"\xC0\x80", "??"},             // overlong NUL: a lead byte that never starts one
      {"\xE0\x80\xAF", "?"},          // overlong 3-byte form
      {"\xE0\x81\x81", "?"},          // overlong "A" (the console's keyboard agrees)
      {"\xED\xA0\x80", "?"},          // a surrogate
      {"\xF4\x90\x80\x80", "?"},      // above U+10FFFF
      {"\xFF\xFEok", "??ok"},
      {"\xC3\xA9\xC3", "\x82"},       // the last character is still to come
  };
  for (const Case& c : cases) EXPECT_EQ(FromCaller(c.in), c.out) << c.in;
  CharsetState s = Utf8();
  EXPECT_EQ(FromCaller(s, "\xE2\x95"), "");
  EXPECT_EQ(FromCaller(s, "\x94"), "\xC9");  // ╔ completed in the next read
}

TEST(Charset, Cp437CallersAndTransfersPassUntouched) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  CharsetState cp437;
  cp437.charset = Charset::kCp437;
  std::string out;
  TranslateToCaller(cp437, all.data(), all.size(), out);
  EXPECT_EQ(out, all);
  out.clear();
  TranslateFromCaller(cp437, all.data(), all.size(), out);
  EXPECT_EQ(out, all);

  CharsetState s = Utf8();
  EXPECT_EQ(FromCaller(s, "\xC3"), "");  // half a character when the transfer starts
  SuspendTranslation(s, true);
  out.clear();
  TranslateToCaller(s, all.data(), all.size(), out);
  EXPECT_EQ(out, all);
  EXPECT_EQ(FromCaller(s, all), all);
  SuspendTranslation(s, false);
  EXPECT_EQ(FromCaller(s, "\xC3\xA9"), "\x82");
}

TEST(Charset, TerminalTypeChoosesPerCallUnlessForced) {
  struct Case {
    const char* terminal;
    Charset charset;
  } cases[] = {
      {"", Charset::kCp437},          {"SyncTERM", Charset::kCp437},  {"syncterm", Charset::kCp437},
      {"NetRunner", Charset::kCp437}, {"ANSI-BBS", Charset::kCp437},  {"pcansi", Charset::kCp437},
      {"ansi", Charset::kCp437},      {"xterm", Charset::kUtf8},      {"XTERM-256COLOR", Charset::kUtf8},
      {"screen", Charset::kUtf8},     {"tmux-256color", Charset::kUtf8}, {"linux", Charset::kUtf8},
      {"putty", Charset::kUtf8},      {"vt100", Charset::kUtf8},
  };
  for (const Case& c : cases) {
    CharsetState s;
    ResolveCharset(s, c.terminal);
    EXPECT_EQ(s.charset, c.charset) << c.terminal;
  }
  CharsetState forced;
  forced.charset = Charset::kCp437;
  ResolveCharset(forced, "xterm");
  EXPECT_EQ(forced.charset, Charset::kCp437);

  Charset parsed = Charset::kAuto;
  EXPECT_TRUE(ParseCharset("UTF-8", parsed));
  EXPECT_EQ(parsed, Charset::kUtf8);
  EXPECT_TRUE(ParseCharset("cp437", parsed));
  EXPECT_EQ(parsed, Charset::kCp437);
  EXPECT_FALSE(ParseCharset("latin1", parsed));
}

}  // namespace
}  // namespace zun
