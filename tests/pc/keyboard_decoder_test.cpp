#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "pc/keyboard_decoder.h"

namespace zun {
namespace {

PcKey Ch(uint8_t c) { return PcKey{c, 0}; }
PcKey Ext(uint8_t code) { return PcKey{0, code}; }

struct KeyCase {
  const char* name;
  std::vector<std::string> chunks;  // fed one after another, no timeout between
  bool terminal;
  bool timeout_at_end;  // the wait for a follow-up byte runs out after the last chunk
  std::vector<PcKey> keys;
};

const KeyCase kKeyCases[] = {
    {"ordinary letters", {"ab"}, false, false, {Ch('a'), Ch('b')}},
    {"F1 SS3", {"\x1bOP"}, false, false, {Ext(0x3B)}},
    {"F4 SS3", {"\x1bOS"}, false, false, {Ext(0x3E)}},
    {"F1 tilde", {"\x1b[11~"}, false, false, {Ext(0x3B)}},
    {"F5 F6 F9 F10", {"\x1b[15~\x1b[17~\x1b[20~\x1b[21~"}, false, false,
     {Ext(0x3F), Ext(0x40), Ext(0x43), Ext(0x44)}},
    {"Linux console F2", {"\x1b[[B"}, false, false, {Ext(0x3C)}},
    {"arrows", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, false, false,
     {Ext(0x48), Ext(0x50), Ext(0x4B), Ext(0x4D)}},
    {"application arrows", {"\x1bOA\x1bOD"}, false, false, {Ext(0x48), Ext(0x4B)}},
    {"home end", {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH"}, false, false,
     {Ext(0x47), Ext(0x4F), Ext(0x47), Ext(0x4F), Ext(0x47)}},
    {"ins del pgup pgdn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, false, false,
     {Ext(0x52), Ext(0x53), Ext(0x49), Ext(0x51)}},
    {"ctrl left right", {"\x1b[1;5D\x1b[1;5C"}, false, false, {Ext(0x73), Ext(0x74)}},
    {"shift F1, ctrl F5, alt up", {"\x1b[1;2P\x1b[15;5~\x1b[1;3A"}, false, false,
     {Ext(0x54), Ext(0x62), Ext(0x98)}},
    {"shift tab", {"\x1b[Z"}, false, false, {Ext(0x0F)}},
    {"alt letters", {"\x1bt\x1bR\x1b" "a\x1bz"}, false, false,
     {Ext(0x14), Ext(0x13), Ext(0x1E), Ext(0x2C)}},
    {"lone ESC after the wait", {"\x1b"}, false, true, {Ch(27)}},
    {"ESC ESC then a sequence", {"\x1b\x1b[A"}, false, false, {Ch(27), Ext(0x48)}},
    {"ESC then a digit", {"\x1b" "1"}, false, false, {Ch(27), Ch('1')}},
    {"ESC [ alone is ESC and [", {"\x1b["}, false, true, {Ch(27), Ch('[')}},
    {"ESC O alone is Alt+O", {"\x1bO"}, false, true, {Ext(0x18)}},
    {"unfinished sequence is what was typed", {"\x1b[1;"}, false, true,
     {Ch(27), Ch('['), Ch('1'), Ch(';')}},
    {"split sequence", {"\x1b[1;", "5", "D"}, false, false, {Ext(0x73)}},
    {"split after ESC", {"\x1b", "OQ"}, false, false, {Ext(0x3C)}},
    {"unknown sequence dropped", {"\x1b[99~x"}, false, false, {Ch('x')}},
    {"broken sequence keeps the control", {"\x1b[1\r"}, false, false, {Ch('\r')}},
    {"pipe LF is Enter", {"a\nb"}, false, false, {Ch('a'), Ch('\r'), Ch('b')}},
    {"pipe CR LF is one Enter", {"a\r", "\nb\r\r"}, false, false,
     {Ch('a'), Ch('\r'), Ch('b'), Ch('\r'), Ch('\r')}},
    {"pipe bytes are CP437", {"\x82\xc9"}, false, false, {Ch(0x82), Ch(0xC9)}},
    {"DEL stays DEL", {"\x7f\b"}, false, false, {Ch(0x7F), Ch(0x08)}},
    {"NUL is the PC's Ctrl+@", {std::string(1, '\0')}, false, false, {Ext(0x03)}},
    {"terminal LF is Ctrl+J", {"\r\n"}, true, false, {Ch('\r'), Ch('\n')}},
    {"terminal UTF-8 to CP437", {"\xc3\xa9\xe2\x95", "\x94"}, true, false,
     {Ch(0x82), Ch(0xC9)}},
    // Malformed or foreign UTF-8 reads as it does from a caller (charset_test): '?'.
    {"terminal UTF-8 without CP437 form is ?", {"\xe2\x82\xacx"}, true, false, {Ch('?'), Ch('x')}},
    {"terminal overlong form is ?, not A", {"\xe0\x81\x81"}, true, false, {Ch('?')}},
    {"terminal broken sequence: ? and the key", {"\xc3\r"}, true, false, {Ch('?'), Ch('\r')}},
    {"terminal Alt+T", {"\x1bt"}, true, false, {Ext(0x14)}},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyDecodeTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecodeTest, BytesToKeys) {
  const KeyCase& c = GetParam();
  KeyDecoder d;
  d.terminal = c.terminal;
  std::vector<PcKey> out;
  for (const std::string& chunk : c.chunks)
    for (unsigned char b : chunk) DecodeKeyByte(d, b, out);
  if (c.timeout_at_end) {
    EXPECT_TRUE(DecodeKeyPending(d));
    DecodeKeyTimeout(d, out);
  }
  EXPECT_FALSE(DecodeKeyPending(d));
  ASSERT_EQ(out.size(), c.keys.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].ch, c.keys[i].ch) << "key " << i;
    EXPECT_EQ(out[i].scan, c.keys[i].scan) << "key " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyDecodeTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& case_info) {
                           std::string n;
                           for (const char* p = case_info.param.name; *p; ++p)
                             n += std::isalnum((unsigned char)*p) ? *p : '_';
                           return n;
                         });

}  // namespace
}  // namespace zun
