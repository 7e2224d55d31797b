// The ANSI parser on its own: bytes in, the actions it gives out, one row per case.
// An action is written as text: a printed byte as itself (or <hex> when not ASCII),
// a control as ^<hex>, a sequence as "CSI" + marker + parameters + final, with an
// omitted parameter left empty.
#include "pc/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace zun {
namespace {

std::string Hex(uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string Describe(const AnsiAction& a) {
  switch (a.type) {
    case AnsiActionType::kPrint:
      return a.byte >= 0x20 && a.byte < 0x7F ? std::string(1, char(a.byte)) : "<" + Hex(a.byte) + ">";
    case AnsiActionType::kControl:
      return "^" + Hex(a.byte);
    case AnsiActionType::kCsi: {
      std::string text = "CSI";
      if (a.marker) text += char(a.marker);
      for (int i = 0; i < a.param_count; ++i) {
        if (i > 0) text += ';';
        if (a.params[i] != kAnsiParamOmitted) text += std::to_string(a.params[i]);
      }
      return text + char(a.byte);
    }
  }
  return "?";
}

// The actions of the bytes, fed one at a time to one parser, separated by blanks.
std::string Actions(AnsiParser& parser, const std::string& bytes) {
  std::string out;
  AnsiAction action;
  for (unsigned char byte : bytes) {
    if (!AnsiParse(parser, byte, action)) continue;
    if (!out.empty()) out += ' ';
    out += Describe(action);
  }
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  const char* actions;
};

class AnsiParserTable : public ::testing::TestWithParam<Case> {};

TEST_P(AnsiParserTable, GivesTheActions) {
  AnsiParser parser;
  EXPECT_EQ(Actions(parser, GetParam().bytes), GetParam().actions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiParserTable,
    ::testing::Values(
        Case{"Text", "Hi", "H i"},
        Case{"HighBytesArePrinted", "\xC9\xCD", "<C9> <CD>"},
        Case{"Controls", "\r\n\b\t\a", "^0D ^0A ^08 ^09 ^07"},
        Case{"NoParameterIsOneOmitted", "\x1b[H", "CSIH"},
        Case{"Parameters", "\x1b[1;34;40m", "CSI1;34;40m"},
        Case{"OmittedParameters", "\x1b[;5H\x1b[3;f", "CSI;5H CSI3;f"},
        Case{"PrivateMarker", "\x1b[?25h\x1b[=7l", "CSI?25h CSI=7l"},
        Case{"LargeValuesAreClamped", "\x1b[123456C", "CSI9999C"},
        Case{"ParametersBeyondSixteenAreDropped", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
             "CSI1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m"},
        Case{"IntermediatesAreIgnored", "\x1b[1 q", "CSI1q"},
        Case{"EscWithoutBracketIsDropped", "\x1bXY", "X Y"},
        Case{"ControlInsideASequenceActsAtOnce", "\x1b[1\r;2H", "^0D CSI1;2H"},
        Case{"EscInsideASequenceStartsAgain", "\x1b[12\x1b[2J", "CSI2J"},
        Case{"OtherBytesBreakTheSequenceOff", "\x1b[1\x80" "A", "<80> A"},
        Case{"DeleteBreaksItOffToo", "\x1b[5\x7f", "<7F>"}),
    [](const ::testing::TestParamInfo<Case>& case_info) { return std::string(case_info.param.name); });

TEST(AnsiParser, ASequenceSplitOverTwoWritesStillParses) {
  AnsiParser parser;
  EXPECT_EQ(Actions(parser, "A\x1b[1"), "A");
  EXPECT_EQ(Actions(parser, "0;2H"), "CSI10;2H");
  AnsiParserReset(parser);
  EXPECT_EQ(Actions(parser, "\x1b["), "");
  AnsiParserReset(parser);  // a reset forgets the half sequence
  EXPECT_EQ(Actions(parser, "5H"), "5 H");
}

}  // namespace
}  // namespace zun
