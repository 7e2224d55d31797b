// The chat's shared line: both sides typing with their colour prompts on a change of
// typist, the keyboard lock, rubbing out, the word wrap at 78, the sysop's other keys,
// and F10 breaking into a line input.
#include <string>
#include <thread>

#include "caller/wait_until.h"
#include "chat_fixture.h"
#include "menus/menus_internal.h"

namespace zun {
namespace {

const std::string kOpening = "\r\n\r\n<144>*** Sysop CHAT now active -- Please proceed. ***\r\n\r\n";
const std::string kClosing = "\r\n\r\n\n<144>*** Sysop Chat Disengaged ***\r\n\r\n";

// The sysop presses ESC once the chat has taken every byte the caller typed.
std::thread EscWhenCallerDone() {
  return std::thread([] {
    WaitUntil([] { return !ComCharReady(); }, 2000);
    PressEsc();
  });
}

class ChatLineTest : public ChatTest {
 protected:
  // Prompts 142 and 143 as colour sequences, as a sysop words them: nothing visible, so
  // the screen rows hold only the typed text.
  void UseColourPrompts() {
    PromptTable[142] = "\x1b[33m";
    PromptTable[143] = "\x1b[36m";
  }
  // The screen row that holds the text; 0 when none does.
  static int RowHolding(const std::string& text) {
    for (int row = 1; row <= kScreenRows; ++row)
      if (ScreenRow(row) == text) return row;
    return 0;
  }
};

TEST_F(ChatLineTest, BothSidesTypeOntoOneLineAndEachChangeOfTypistSendsItsColourPrompt) {
  struct Case {
    bool keyboard_lock;
    std::string typed;  // both screens between the opening and the closing notice
  } cases[] = {
      // One caller byte and one key per pass: h y i o, then the sysop's Enter.
      {false, "<143>h<142>y<143>i<142>o\r\n"},
      // Locked out, the caller's bytes wait in the queue.
      {true, "<142>yo\r\n"},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyboard_lock ? "keyboard locked" : "both typing");
    NodeState.KeyboardLock = c.keyboard_lock;
    line.Type("hi");
    PressKeys("yo\r");
    PressEsc();
    SysopChat();
    EXPECT_EQ(line.Received(), kOpening + c.typed + kClosing);
    EXPECT_NE(Screen().find(c.typed.substr(0, c.typed.size() - 2) + "\n"), std::string::npos) << Screen();
    EXPECT_EQ(TakeChatEndedMarker(), true);
    uint8_t byte = 0;
    EXPECT_EQ(ComGetChar(&byte), c.keyboard_lock);
    while (ComGetChar(&byte)) {
    }
  }
  EXPECT_EQ(Log(), "Sysop Chat Completed.\r\nSysop Chat Completed.\r\n");
}

TEST_F(ChatLineTest, BackspaceAndDeleteRubOutOnBothScreens) {
  ConnectCaller();
  // The caller: a, b, DEL, c, a bell (sent on as a NUL, never rung), Enter.
  line.Type("ab\x7f" "c\a\r");
  std::thread esc = EscWhenCallerDone();
  SysopChat();
  esc.join();
  EXPECT_EQ(line.Received(), kOpening + "<143>ab\b \bc" + std::string(1, '\0') + "\r\n" + kClosing);
  EXPECT_NE(Screen().find("<143>ac"), std::string::npos) << Screen();

  // The sysop: x, y, z, DEL, BS, w, Enter, then a BS on the empty line does nothing.
  PressKeys("xyz\x7f\bw\r\b");
  PressEsc();
  SysopChat();
  EXPECT_EQ(line.Received(), kOpening + "<142>xyz\b \b\b \bw\r\n" + kClosing);
  EXPECT_NE(Screen().find("<142>xw\n"), std::string::npos) << Screen();
}

TEST_F(ChatLineTest, ALineLongerThan78WrapsItsLastWordOrBreaksWhereItStands) {
  struct Case {
    const char* why;
    std::string typed;
    std::string sent;                // to the caller, between the colour prompt and the Enter
    std::string first_row, next_row;  // on the local screen
  } cases[] = {
      {"last word moves", std::string(70, 'a') + " bcdefghij",
       std::string(70, 'a') + " bcdefghi" + [] {
         std::string rub;
         for (int k = 0; k < 9; ++k) rub += "\b \b";  // eight letters and the blank
         return rub;
       }() + "\r\nbcdefghij",
       std::string(70, 'a'), "bcdefghij"},
      {"no blank", std::string(81, 'x'), std::string(79, 'x') + "\r\nxx", std::string(79, 'x'), "xx"},
  };
  UseColourPrompts();
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PressKeys(c.typed + "\r");
    PressEsc();
    SysopChat();
    EXPECT_EQ(line.Received(), kOpening + "\x1b[33m" + c.sent + "\r\n" + kClosing);
    int row = RowHolding(c.first_row);
    ASSERT_NE(row, 0) << Screen();
    EXPECT_EQ(ScreenRow(row + 1), c.next_row) << Screen();
  }
}

TEST_F(ChatLineTest, SysopKeysChangeTimeLevelAndIndicators) {
  UserNumber = 1;  // a caller known, so the status lines show the level
  PressExtended(kScanUp);
  PressExtended(kScanUp);
  PressExtended(kScanDown);
  PressExtended(kScanRight);
  PressExtended(kScanRight);
  PressExtended(kScanLeft);
  PressExtended(kScanF5);
  PressEsc();
  SysopChat();
  EXPECT_EQ(CurrentUser.TimeLeft, 65);
  EXPECT_EQ(CurrentUser.SecLevel, 21);
  EXPECT_TRUE(NodeState.PrinterToggle);
  EXPECT_NE(ScreenRow(25).find("S=21 "), std::string::npos) << ScreenRow(25);
  EXPECT_NE(ScreenRow(24).find("Prnt"), std::string::npos) << ScreenRow(24);
  NodeState.PrinterToggle = false;
}

TEST_F(ChatLineTest, F10InLineInputRunsTheChatAndTheLineEndsEmpty) {
  PressKeys("ab");
  PressExtended(kScanF10);
  PressKeys("hi\r");
  PressEsc();
  EXPECT_EQ(InputLine("Name?"), "");
  std::string screen = Screen();
  EXPECT_NE(screen.find("Name? ab\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("<142>hi\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("<144>*** Sysop Chat Disengaged ***"), std::string::npos) << screen;
  // The chat leaves the marker for the menu's next unknown command.
  EXPECT_TRUE(TakeChatEndedMarker());
  EXPECT_EQ(Log(), "Sysop Chat Completed.\r\n");

  // The next line starts empty, without anything the chat left behind.
  PressKeys("ok\r");
  EXPECT_EQ(InputLine("Name?"), "ok");
}

}  // namespace
}  // namespace zun
