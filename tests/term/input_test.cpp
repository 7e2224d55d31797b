// InputLine: editing and echo on both sides, the flags, both sides typing into one
// line, the keyboard lock, word wrap, the 7-bit even-parity switch and the version word.
#include <string>

#include "pc/keyboard.h"
#include "serial/serial.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

class InputTest : public TermTest {
 protected:
  void SetUp() override {
    TermTest::SetUp();
    EchoInput = true;
    AtMenuPrompt = false;
    WordWrap = false;
    WrapCarry.clear();
  }
  static void TypeLocally(const std::string& keys) {
    for (char ch : keys) StuffKey(PcKey{uint8_t(ch), 0});
  }
  // Bytes of the caller that no InputLine took.
  static void DiscardWaitingBytes() {
    uint8_t byte;
    while (ComGetChar(&byte)) {
    }
  }
};

TEST_F(InputTest, CallerEditingAndEchoFollowTheFlags) {
  struct Case {
    const char* name;
    bool echo, menu_prompt;
    std::string typed, line, caller_sees, screen;
  } cases[] = {
      {"DEL rubs out", true, false, "abc\x7F" "d\r", "abd", "Go abc\b \bd\r\n", "Go abd "},
      {"backspace", true, false, "abc\bd\r", "abd", "Go abc\b \bd\r\n", "Go abd "},
      {"echo off", false, false, "abc\x7F" "d\r", "abd", "Go ", "Go     "},
      {"menu prompt", true, true, "abc\x7F" "d\r", "abd", "Go abc\b \bd", "Go abd "},
      {"ignored bytes", true, false, "a\x18" "b\x0B\x07" "c\r", "abc", "Go abc\r\n", "Go abc "},
      {"LF ends", true, false, "ab\ncd\r", "ab", "Go ab\n", "Go ab  "},
      {"backspace on empty", true, false, "\x7F" "a\r", "a", "Go a\r\n", "Go a   "},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSessionConsole();
    EchoInput = c.echo;
    AtMenuPrompt = c.menu_prompt;
    line.Type(c.typed);
    EXPECT_EQ(InputLine("Go"), c.line);
    EXPECT_EQ(line.Received(), c.caller_sees);
    EXPECT_EQ(ScreenText(1, 1, 7), c.screen);
    DiscardWaitingBytes();
  }
}

TEST_F(InputTest, EchoReachingRow24ScrollsTheWindowAndRewritesTheStatusLine) {
  ConnectCaller();
  for (bool sysop_types : {false, true}) {
    SCOPED_TRACE(sysop_types ? "sysop" : "caller");
    ResetSessionConsole();
    WriteAt(1, 1, "top", kLightGreyOnBlack);
    SetCursorPosition(23, 79);
    if (sysop_types)
      TypeLocally("abc\r");
    else
      line.Type("abc\r");
    EXPECT_EQ(InputLine(""), "abc");
    EXPECT_EQ(ScreenText(1, 1, 3), "   ");  // the session window scrolled
    EXPECT_EQ(ScreenText(21, 79, 2), "ab");
    EXPECT_EQ(ScreenText(22, 1, 2), "c ");
    EXPECT_EQ(ScreenText(24, 1, 47), "2  JOHN DOE From: SPRINGFIELD, IL  Comp: IBM PC");
    EXPECT_EQ(CursorRow(), 23);
    line.Received();
  }
}

TEST_F(InputTest, LineKeepsEightyCharactersButEchoesEveryOne) {
  ConnectCaller();
  line.Type(std::string(85, 'x') + "\r");
  EXPECT_EQ(InputLine(""), std::string(80, 'x'));
  EXPECT_EQ(line.Received(), std::string(85, 'x') + "\r\n");
}

TEST_F(InputTest, LocalSessionTypesAloneAndIgnoresTheLine) {
  ConnectCaller();
  line.Type("zz\r");
  LocalSession = true;
  TypeLocally("ab\x7F" "c\r");
  EXPECT_EQ(InputLine("Name:"), "ac");
  EXPECT_EQ(ScreenText(1, 1, 9), "Name: ac ");
  EXPECT_EQ(ScreenText(2, 1, 3), "   ");  // the cursor went to the next line
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_FALSE(ComCharReady());  // waiting line bytes were thrown away
  EXPECT_EQ(line.Received(), "");
}

TEST_F(InputTest, BothSidesTypeIntoOneLine) {
  ConnectCaller();
  line.Type("ac\r");
  TypeLocally("bd");
  // Each pass takes one caller byte, then one local key.
  EXPECT_EQ(InputLine("Go"), "abcd");
  EXPECT_EQ(line.Received(), "Go abcd\r\n");
  EXPECT_EQ(ScreenText(1, 1, 8), "Go abcd ");

  // The sysop's backspace and Enter are shown to the caller too.
  TypeLocally("xy\b\r");
  EXPECT_EQ(InputLine(""), "x");
  EXPECT_EQ(line.Received(), "xy\b \b\r\n");
}

TEST_F(InputTest, KeyboardLockLeavesTheCallersBytesQueued) {
  ConnectCaller();
  NodeState.KeyboardLock = true;
  line.Type("xy\r");
  TypeLocally("ab\r");
  EXPECT_EQ(InputLine(""), "ab");
  EXPECT_TRUE(ComCharReady());

  NodeState.KeyboardLock = false;
  EXPECT_EQ(InputLine(""), "xy");
  EXPECT_EQ(line.Received(), "ab\r\nxy\r\n");
}

TEST_F(InputTest, WordWrapEndsTheLineAtSeventyFour) {
  std::string words;
  while (words.size() < 70) words += "word ";  // 70 characters, ending in a blank
  struct Case {
    const char* name;
    std::string typed, line, carry, caller_sees;
  } cases[] = {
      {"word cut in two", words + "abcdef\r", words.substr(0, 69), "abcd",
       words + "abcd" + std::string(5 * 3, ' ') + "\r\n"},
      {"no blank at all", std::string(76, 'x') + "\r", std::string(74, 'x'), "",
       std::string(74, 'x') + "\r\n"},
      {"blank at the end", words + "abc d\r", words + "abc ", "", words + "abc \r\n"},
  };
  // Backspace-blank-backspace groups: one per carried character and one for the blank.
  for (int i = 0; i < 5; ++i) cases[0].caller_sees.replace(74 + 3 * i, 3, "\b \b");

  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordWrap = true;
    WrapCarry.clear();
    line.Type(c.typed);
    EXPECT_EQ(InputLine(""), c.line);
    EXPECT_EQ(WrapCarry, c.carry);
    EXPECT_FALSE(WordWrap);
    EXPECT_EQ(line.Received(), c.caller_sees);
    DiscardWaitingBytes();
  }

  // The carried word comes back behind the next prompt and is already in the line.
  WordWrap = true;
  WrapCarry.clear();
  line.Type(words + "abcdef\r");
  InputLine("");
  line.Received();
  ResetSessionConsole();
  EXPECT_EQ(InputLine(">"), "abcdef");
  EXPECT_EQ(line.Received(), "> abcdef\r\n");
  EXPECT_EQ(ScreenText(1, 1, 9), "> abcdef ");
  EXPECT_EQ(WrapCarry, "");
}

TEST_F(InputTest, EvenParityReturnSwitchesThePortToE71AndStartsOver) {
  struct Case {
    bool lock_speed;
    uint32_t speed;
  } cases[] = {{false, 2400}, {true, 9600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock_speed ? "locked speed" : "connect speed");
    ResetSessionConsole();
    ConnectCaller();
    SetConnectSpeed(2400);
    NodeConfig.ComPort = 1;
    NodeConfig.ModemSpeed = 9600;
    NodeConfig.LockSpeed = c.lock_speed;
    line.Type("ab\x8D" "cd\r");
    EXPECT_EQ(InputLine("Go"), "cd");
    EXPECT_EQ(line.Received(), "Go ab\r\nGo cd\r\n");
    EXPECT_EQ(line.peer().Settings(), (ComLineSettings{c.speed, 7, 'E', 1}));
    EXPECT_EQ(ScreenText(1, 1, 24), "Go ab <-  E-7-1 Detected");
    EXPECT_EQ(ScreenText(2, 1, 6), "Go cd ");
    line.Disconnect();
  }
}

TEST_F(InputTest, VersionWordShowsTheBannerAndIsReturned) {
  ConnectCaller();
  line.Type("qVz\r");
  EXPECT_EQ(InputLine(""), "qVz");
  EXPECT_EQ(line.Received(), "qVz\r\n\r\n\r\nZUN BBS Version 2.0\r\n" + std::string(33, '-') +
                                 "\r\n\r\n");
  line.Type("qvzz\r");
  EXPECT_EQ(InputLine(""), "qvzz");
  EXPECT_EQ(line.Received(), "qvzz\r\n");
}

}  // namespace
}  // namespace zun
