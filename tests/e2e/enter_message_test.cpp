// Message entry in a whole node run at the console: the menu's code 10 through the
// addressee search, the editor and the save, and the message on disk afterwards.
#include <gtest/gtest.h>

#include <string>

#include "login_board.h"
#include "harness/node_harness.h"
#include "shared/bytes.h"

namespace zun {
namespace {

using namespace login_test;

TEST(EnterMessageRun, MenuCommandSavesTheMessage) {
  BoardDir dir;
  MakeLoginBoard(dir);
  AddCaller(dir, Caller("SYSOP", "SYS", 99));
  AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  AddCaller(dir, Caller("MARY ROE", "MARY", 20));
  dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" +
                             "E         10     0  Enter a message\r\n" + kLogOffSlot + "\r\n");
  dir.Write("M0.MES", "");
  dir.Write("M0.TXT", "");
  dir.Write("M0.LMR", std::string(4 * 4, '\0'));

  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Answer(node, "<15>", "john doe"));
  ASSERT_TRUE(Reply(node, "<22>", "secret"));
  ASSERT_TRUE(AtMenu(node));
  ASSERT_TRUE(Reply(node, "<30>", "E"));
  ASSERT_TRUE(Reply(node, "<56>", "ro"));
  ASSERT_TRUE(Reply(node, "Found Mary Roe. Ok (Y/N)?", "y"));
  ASSERT_TRUE(Reply(node, "<60>", "Lunch"));
  ASSERT_TRUE(Reply(node, "<61>", "y"));
  ASSERT_TRUE(Reply(node, "<110>  1: <111>", "See you at noon"));
  ASSERT_TRUE(Reply(node, "<110>  2: <111>", ""));
  ASSERT_TRUE(Reply(node, "<65>", "S"));
  ASSERT_TRUE(node.WaitForText("Saved. MAIN BOARD: #1"));
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));

  // One 161-byte header and one 81-byte line record, read at their offsets.
  std::string mes = dir.Read("M0.MES");
  ASSERT_EQ(mes.size(), 161u);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(mes.data());
  EXPECT_EQ(GetI32(h), 1);
  EXPECT_EQ(GetPString(h + 4, 40), "MARY ROE");
  EXPECT_EQ(GetPString(h + 45, 40), "JOHN DOE");
  EXPECT_EQ(GetPString(h + 86, 40), "Lunch");
  EXPECT_EQ(h[127], 1);  // private
  EXPECT_EQ(GetPString(h + 129, 8), kToday);
  EXPECT_EQ(GetI16(h + 151), 2);  // the caller's record
  EXPECT_EQ(GetI32(h + 157) - GetI32(h + 153), 1);
  std::string txt = dir.Read("M0.TXT");
  ASSERT_EQ(txt.size(), 81u);
  EXPECT_EQ(GetPString(reinterpret_cast<const uint8_t*>(txt.data()), 80), "See you at noon");
  EXPECT_NE(dir.Read("AUDIT1.TXT").find("Message sent in base MAIN BOARD, #1, 1 Lines.\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zun
