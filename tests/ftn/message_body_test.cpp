#include <gtest/gtest.h>

#include "ftn/ftn.h"

namespace zun {
namespace {

constexpr const char* kEcho =
    "AREA:FSX_GEN\r\x01MSGID: 21:1/100 12345678\r\x01REPLY: 21:1/2 0000abcd\r"
    "\x01" "CHRS: CP437 2\rHello\r\n\rworld\r--- tosser\r * Origin: A board (21:1/100)\r\r"
    "SEEN-BY: 1/100 101 3/5\rSEEN-BY: 4/1\r\x01PATH: 1/100\r\x01Via 21:1/1 hub\r";

TEST(MessageBody, EchomailTakenApart) {
  MessageBody b = ParseMessageBody(kEcho);
  EXPECT_EQ(b.area, "FSX_GEN");
  EXPECT_EQ(KludgeValue(b.kludges, "MSGID"), "21:1/100 12345678");
  EXPECT_EQ(KludgeValue(b.kludges, "REPLY"), "21:1/2 0000abcd");
  EXPECT_EQ(KludgeValue(b.kludges, "CHRS"), "CP437 2");
  EXPECT_EQ(KludgeValue(b.kludges, "Via"), "21:1/1 hub");
  EXPECT_EQ(KludgeValue(b.kludges, "PID"), "");
  std::vector<std::string> lines = {"Hello", "", "world", "--- tosser",
                                    " * Origin: A board (21:1/100)"};
  EXPECT_EQ(b.lines, lines);
  EXPECT_EQ(b.seen_by, (std::vector<std::string>{"1/100 101 3/5", "4/1"}));
  EXPECT_EQ(b.path, (std::vector<std::string>{"1/100"}));
  FtnAddress origin;
  ASSERT_TRUE(OriginAddress(b.lines, origin));
  EXPECT_EQ(FormatFtnAddress(origin), "21:1/100");
  // Formatting and parsing again gives the same parts.
  MessageBody again = ParseMessageBody(FormatMessageBody(b));
  EXPECT_EQ(again.kludges, b.kludges);
  EXPECT_EQ(again.lines, b.lines);
  EXPECT_EQ(again.seen_by, b.seen_by);
}

TEST(MessageBody, NetmailHasNoAreaAndAnAreaLaterIsText) {
  MessageBody b = ParseMessageBody("\x01INTL 2:1/2 21:1/100\rAREA:NOT_A_TAG\r");
  EXPECT_EQ(b.area, "");
  EXPECT_EQ(b.lines, (std::vector<std::string>{"AREA:NOT_A_TAG"}));
}

TEST(MessageBody, HiddenLines) {
  EXPECT_TRUE(IsHiddenLine("\x01MSGID: x"));
  EXPECT_TRUE(IsHiddenLine("SEEN-BY: 1/2"));
  EXPECT_FALSE(IsHiddenLine(" * Origin: x (1:2/3)"));
  EXPECT_FALSE(IsHiddenLine("--- x"));
  EXPECT_FALSE(IsHiddenLine("seen-by me"));
  // A caller's line that happens to start SEEN-BY: is shown; a network message's is not.
  std::string local[] = {"SEEN-BY: me", "text"};
  EXPECT_EQ(HiddenStoredLines(local, 2), (std::vector<bool>{false, false}));
  std::string network[] = {"\x01MSGID: 1:2/3 4", "text", "SEEN-BY: 2/3"};
  EXPECT_EQ(HiddenStoredLines(network, 3), (std::vector<bool>{true, false, true}));
}

TEST(NetNodes, ShortFormBothWays) {
  std::vector<NetNode> nodes;
  ParseNetNodes("5020/1 3 2 5030/4 2:5040/5.1 junk 6", nodes);
  std::vector<NetNode> want = {{5020, 1}, {5020, 3}, {5020, 2}, {5030, 4}, {5040, 5}, {5040, 6}};
  EXPECT_EQ(nodes, want);
  EXPECT_EQ(FormatNetNodes(want, 70), (std::vector<std::string>{"5020/1 3 2 5030/4 5040/5 6"}));
  // A new line names its net again.
  EXPECT_EQ(FormatNetNodes(want, 12),
            (std::vector<std::string>{"5020/1 3 2", "5030/4", "5040/5 6"}));
}

TEST(Charset, Utf8TranslatedOthersKept) {
  EXPECT_EQ(TextToCp437("caf\xC3\xA9 \xE2\x95\x94 \xE2\x82\xAC", "UTF-8 4"), "caf\x82 \xC9 ?");
  EXPECT_EQ(TextToCp437("caf\xE9", "LATIN-1 2"), "caf\x82");
  EXPECT_EQ(TextToCp437("\x82\xC9", "CP437 2"), "\x82\xC9");
  EXPECT_EQ(TextToCp437("\x82\xC9", ""), "\x82\xC9");
  EXPECT_EQ(TextToCp437("cut \xC3", "UTF-8 4"), "cut ?");
}

}  // namespace
}  // namespace zun
