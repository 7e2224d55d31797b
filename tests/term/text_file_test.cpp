// Text files: the terminal versions, ANSI files typed whole, paging with the More
// prompt, skipped lines, the pause, and the remote log-off line.
#include <chrono>
#include <string>
#include <thread>

#include "support/term_fixture.h"

namespace zun {
namespace {

class TextFileTest : public TermTest {
 protected:
  // A file of lines "Line 1" ... "Line <count>" in the text directory.
  void WriteNumbered(const std::string& name, int count) {
    board.Write(name, Numbered(1, count, "\r\n"));
  }
  // What the caller sees of lines first..last as ShowTextFile sends them.
  static std::string Numbered(int first, int last, const std::string& end = "\r\n") {
    std::string text;
    for (int k = first; k <= last; ++k) text += "Line " + std::to_string(k) + end;
    return text;
  }
  static std::string MorePrompt() { return "More (Y/n/s/?)"; }
  static std::string MoreErased() { return "\r" + std::string(MorePrompt().size(), ' ') + "\r"; }
};

TEST_F(TextFileTest, TerminalVersionFirstThenThePlainFile) {
  struct Case {
    char terminal;
    bool colour_file;
    bool plain_file;
    std::string shown;
  } cases[] = {
      {'C', true, true, "colour\r\n"},
      {'C', false, true, "plain\r\n"},
      {'|', true, true, "plain\r\n"},
      {'C', false, false, ""},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.terminal) + (c.colour_file ? " colour" : "") +
                 (c.plain_file ? " plain" : ""));
    if (system(("rm -rf '" + board.path() + "/TEXT'").c_str()) != 0) FAIL();
    if (c.colour_file) board.Write("TEXT/CNEWS", "colour\r\n");
    if (c.plain_file) board.Write("TEXT/NEWS", "plain\r\n");
    SetTerminalType(c.terminal);
    ShowTextFile("NEWS");
    EXPECT_EQ(line.Received(), c.shown);
  }
}

TEST_F(TextFileTest, FileWithOneEscIsTypedWholeWithoutMorePrompts) {
  ConnectCaller();
  std::string file = Numbered(1, 40);
  file.insert(file.find("Line 30"), "\x1b[1m");
  file += std::string(90, 'w') + "\r\n";
  board.Write("TEXT/ART", file);
  ShowTextFile("ART");

  std::string expected = file;
  expected.replace(expected.find(std::string(90, 'w')), 90, std::string(79, 'w'));
  EXPECT_EQ(line.Received(), expected);  // lines cut to 79, no More prompt
  EXPECT_EQ(ScreenText(24, 1, 10), "2  JOHN DO");  // status lines rebuilt afterwards
}

TEST_F(TextFileTest, TypeTextFileBeforeLoginShowsUserLoggingIn) {
  UserNumber = 0;
  board.Write("ART.ANS", "\x1b[2Jpicture\r\n");
  TypeTextFile("ART.ANS");
  EXPECT_EQ(ScreenText(1, 1, 7), "picture");
  EXPECT_EQ(ScreenText(24, 1, 18), "User logging in...");
  EXPECT_EQ(ScreenText(25), std::string(80, ' '));
}

TEST_F(TextFileTest, TypeTextFileStopsWhenTheCallerHangsUp) {
  board.ShareWithChild();
  std::string art = "\x1b[2J";
  for (int n = 0; n < 4000; ++n) art += "\x1b[1;3" + std::to_string(n % 8) + "mline " + std::to_string(n) + "\r\n";
  board.Write("ART.ANS", art);
  ConnectCaller();
  ReportAtExit();
  EXPECT_EXIT(
      {
        alarm(10);
        std::thread caller([&] {
          line.peer().WaitTransmitted(200, 5000);
          line.DropCarrier();
        });
        caller.detach();
        TypeTextFile("ART.ANS");
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "\\* Carrier Dropped");
}

TEST_F(TextFileTest, AnswersAtTheMorePrompt) {
  struct Case {
    std::string answer;
    std::string after_first_page;
  } cases[] = {
      // N at the first More: the rest without stopping.
      {"N", Numbered(24, 60)},
      {"s", ""},
      {"?", "Y=yes N=nonstop S=stop\r\n" + Numbered(24, 46) + MorePrompt() + MoreErased() +
                Numbered(47, 60)},
  };
  WriteNumbered("TEXT/LONG", 60);
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    line.Type(c.answer == "?" ? "x?" : c.answer);  // the last waiting byte is the answer
    // The second More (after "?") is answered by a key at the console, pressed once the
    // first has taken the caller's bytes.
    std::thread sysop([&] {
      if (c.answer != "?") return;
      while (ComCharReady()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      StuffKey(PcKey{' ', 0});
    });
    ShowTextFile("LONG");
    sysop.join();
    EXPECT_EQ(line.Received(), Numbered(1, 23) + MorePrompt() + MoreErased() + c.after_first_page);
    EXPECT_FALSE(ComCharReady());
  }
}

TEST_F(TextFileTest, NonStopCallerAndShortFilesGetNoMorePrompt) {
  ConnectCaller();
  WriteNumbered("TEXT/LONG", 60);
  WriteNumbered("TEXT/PAGE", 23);
  CurrentUser.Option2 = "|*";
  ShowTextFile("LONG");
  EXPECT_EQ(line.Received(), Numbered(1, 60));
  CurrentUser.Option2 = "|";
  ShowTextFile("PAGE");
  EXPECT_EQ(line.Received(), Numbered(1, 23));
}

TEST_F(TextFileTest, MessageFilesPageBy17AndArePathsFromTheRoot) {
  ConnectCaller();
  board.Write("UTEXT/5.MES", Numbered(1, 20));
  SetTerminalType('C');  // no colour version: the file itself is shown all the same
  line.Type("S");
  ShowTextFile("\\UTEXT\\5.MES");
  EXPECT_EQ(line.Received(), Numbered(1, 17) + MorePrompt() + MoreErased());
}

TEST_F(TextFileTest, SkipLinesSwallowsLeadingLines) {
  ConnectCaller();
  WriteNumbered("TEXT/TEN", 10);
  SkipLines = 1;
  ShowTextFile("TEN");
  EXPECT_EQ(line.Received(), Numbered(2, 10));
  EXPECT_EQ(SkipLines, 0);
}

// A colour caller's first screen is an ANSI file: it is sent whole and uses the skip
// up, so the next plain file keeps its first line.
TEST_F(TextFileTest, AnAnsiScreenUsesTheSkipUp) {
  ConnectCaller();
  board.Write("TEXT/MENU.ANS", "\x1b[33mColour menu\r\nSecond\r\n");
  WriteNumbered("TEXT/TEN", 10);
  SkipLines = 1;
  ShowTextFile("MENU.ANS");
  ShowTextFile("TEN");
  EXPECT_EQ(line.Received(), "\x1b[33mColour menu\r\nSecond\r\n" + Numbered(1, 10));
  EXPECT_EQ(SkipLines, 0);
}

TEST_F(TextFileTest, LocalScreenShowsTheFileAndTheEmptiedBufferNote) {
  ConnectCaller();
  board.Write("TEXT/TWO", "alpha\r\nbeta\r\n");
  ShowTextFile("TWO");
  EXPECT_EQ(ScreenText(1, 1, 6), "alpha ");
  EXPECT_EQ(ScreenText(2, 1, 5), "beta ");
  EXPECT_EQ(ScreenText(3), std::string(80, ' '));  // "* Emptying Buffer" cleared again
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorCol(), 1);
}

TEST_F(TextFileTest, LogoffLineWithATrailingBlankIsOrdinaryText) {
  ConnectCaller();
  board.Write("D/MESSAGE.2", "123!!LOGOFF \r\n");
  ShowTextFile("D:\\MESSAGE.2");
  EXPECT_EQ(line.Received(), "123!!LOGOFF \r\n");
  EXPECT_TRUE(board.Exists("D/MESSAGE.2"));
}

TEST_F(TextFileTest, RemoteLogoffOnNode2DeletesItsMessageFileAndEndsTheCall) {
  board.ShareWithChild();
  board.Write("D/MESSAGE.2", "123!!LOGOFF\r\n");
  ConnectCaller();
  ReportAtExit();
  EXPECT_EXIT(
      {
        ShowTextFile("D:\\MESSAGE.2");
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0),
      "caller: \\[\r\n\r\n\\(!\\) Security: Remote logoff completed\\.\r\n\r\n\\]");
  EXPECT_FALSE(board.Exists("D/MESSAGE.2"));
  EXPECT_NE(board.Read("AUDIT2.TXT").find("(!) Security: Remote Logoff Completed.\r\n"),
            std::string::npos);
  EXPECT_TRUE(board.Exists("ZUN2.REC"));
  std::string record = board.Read("ZUN.USR");
  ASSERT_EQ(record.size(), kUserRecordSize);
  EXPECT_EQ(UnpackUser(reinterpret_cast<const uint8_t*>(record.data())).LastCall, DateStr());
}

// On a node whose console input is gone (a headless run) no sysop key can end the
// wait, so a caller lost at the More prompt is ended by the next output's carrier check.
TEST_F(TextFileTest, CallerLostAtMoreWithNoConsoleInputEndsTheCall) {
  board.ShareWithChild();
  WriteNumbered("TEXT/LONG", 30);
  ConnectCaller();
  ReportAtExit();
  EXPECT_EXIT(
      {
        alarm(10);  // a wait that never ends fails the test instead of hanging it
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(8);
        close(fds[1]);
        KeyboardStartOn(fds[0], false);
        while (!KeyboardInputEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::thread caller([&] {
          line.peer().WaitTransmitted(Numbered(1, 23).size() + MorePrompt().size(), 5000);
          line.DropCarrier();
        });
        caller.detach();
        ShowTextFile("LONG");
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "\\* Carrier Dropped");
}

TEST_F(TextFileTest, PauseWaitsForEitherSideAndErasesItsPrompt) {
  ConnectCaller();
  line.Type("ab");
  PauseForKey();
  EXPECT_EQ(line.Received(), "Press a key\r           \r");
  EXPECT_FALSE(ComCharReady());  // waiting bytes thrown away

  // Console keys typed ahead are thrown away: only a key pressed during the pause ends it.
  StuffKey(PcKey{'x', 0});
  std::thread sysop([] {
    while (KeyPressed()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    StuffKey(PcKey{' ', 0});
  });
  PauseForKey();
  sysop.join();
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(line.Received(), "Press a key\r           \r");
}

}  // namespace
}  // namespace zun
