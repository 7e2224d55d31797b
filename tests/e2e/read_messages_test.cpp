// Reading through whole node runs at the console: the login's mail step shows the
// new-mail summary of base 0, the menu's code 11 opens the read prompt, and the
// caller's LastRead is on disk when the node is back at the waiting screen.
#include <gtest/gtest.h>

#include <string>

#include "login_board.h"
#include "messages/message_base.h"
#include "harness/node_harness.h"
#include "shared/bytes.h"

namespace zun {
namespace {

using namespace login_test;

class ReadMessagesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLoginBoard(dir);
    std::string prompts;
    for (int k = 1; k <= 150; ++k) prompts += "<" + std::to_string(k) + ">\r\n";
    dir.Write("ZUN1.TXT", prompts);
    dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" +
                               "R         11     0  Read messages\r\n" + kLogOffSlot + "\r\n");
    dir.SetConfig(1, {"LoginStep[1] = \"G\"", "LoginStepWhen[1] = \"N\""});
    AddCaller(dir, Caller("SYSOP", "SYS", 99));
    john = AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
    WriteBaseZero({"ALL", "JOHN DOE", "ALL"});
  }
  // Base 0 with one public message to each addressee, one line each, laid out by hand.
  void WriteBaseZero(const std::vector<std::string>& addressees) {
    std::string headers, lines;
    int32_t number = 0;
    for (const std::string& to : addressees) {
      ++number;
      uint8_t h[kMessageHeaderSize] = {};
      PutI32(h, number);
      PutPString(h + 4, 40, to);
      PutPString(h + 45, 40, "MARY ROE");
      PutPString(h + 86, 40, "Subject " + std::to_string(number));
      PutPString(h + 129, 8, "01-01-90");
      PutPString(h + 138, 8, "10:00:00");
      PutI32(h + 153, number - 1);  // TextStart
      PutI32(h + 157, number);      // TextEnd
      headers.append(reinterpret_cast<char*>(h), sizeof h);
      uint8_t line[kLineRecordSize] = {};
      PutPString(line, 80, "Text of message " + std::to_string(number));
      lines.append(reinterpret_cast<char*>(line), sizeof line);
    }
    dir.Write("M0.MES", headers);
    dir.Write("M0.TXT", lines);
    dir.Write("M0.LMR", std::string(10 * kLastReadSize, '\0'));
  }
  int32_t LastRead() {
    std::string file = dir.Read("M0.LMR");
    return GetI32(reinterpret_cast<const uint8_t*>(file.data()) + size_t(john) * kLastReadSize);
  }
  BoardDir dir;
  int john = 0;
};

TEST_F(ReadMessagesRun, LoginSummaryThenReadingFromTheMenu) {
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Reply(node, "<15>", "JOHN DOE"));
  ASSERT_TRUE(Reply(node, "<22>", "SECRET"));
  ASSERT_TRUE(AtMenu(node));
  EXPECT_EQ(RowStartingWith(node, "<93>"), "<93> MAIN BOARD<94><94><94>") << node.Screen();
  EXPECT_EQ(RowStartingWith(node, "<95>"), "<95> 2") << node.Screen();
  EXPECT_EQ(RowStartingWith(node, "<97>"), "<97> 3") << node.Screen();

  ASSERT_TRUE(Reply(node, "<30>", "R"));
  ASSERT_TRUE(Reply(node, "<67>1-3<68> 1[+]:", "2"));
  ASSERT_TRUE(node.WaitForText("<132>Text of message 2")) << node.Screen();
  EXPECT_EQ(RowStartingWith(node, "<126>"), "<126> John Doe") << node.Screen();
  ASSERT_TRUE(Reply(node, "<67>1-3<68> 3[+]:", "Q"));
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  EXPECT_EQ(LastRead(), 2);
  // The addressee has read it.
  std::string headers = dir.Read("M0.MES");
  ASSERT_EQ(headers.size(), 3 * kMessageHeaderSize);
  EXPECT_EQ(headers[kMessageHeaderSize + 128], 1);
}

}  // namespace
}  // namespace zun
