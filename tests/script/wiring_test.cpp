// Where scripts run from and what they run: the menu's "*" line, menu code 24, and the
// statements that reach other parts of the node.
#include <gtest/gtest.h>

#include <string>

#include "script_fixture.h"

namespace zun {
namespace {

constexpr const char* kHeader = "NOV.MNU                                EXP.MNU";

struct MenuLineCase {
  const char* line;  // the menu's first line
  const char* sent;
};

// The "*" line runs when the menu loads: a statement as a one-line program, or the name
// of a command file; a bare "*" runs nothing.
TEST_F(ScriptTest, MenuScriptLineRunsWhenTheMenuLoads) {
  Write("HELLO.CMD", CrLfLines({"title", "OUTL hello from the menu"}));
  const MenuLineCase cases[] = {
      {"*RUN HELLO.CMD", "hello from the menu\r\n"},
      {"*HELLO.CMD", "hello from the menu\r\n"},
      {"*OUTL direct", "direct\r\n"},
      {"*MISSING.CMD", "Command file not found: MISSING.CMD\r\n"},
      {"*", ""},
  };
  for (const MenuLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    Write("MAIN.DEF", CrLfLines({c.line, "@Choose:", kHeader, "Q         14     0  Quit"}));
    Received();
    LoadMenu("MAIN.DEF");
    EXPECT_EQ(Received(), c.sent);
    EXPECT_EQ(LoadedMenu.NoviceMenuFile, "NOV.MNU");
    EXPECT_EQ(LoadedMenu.PromptOverride, "Choose:");
    EXPECT_EQ(LoadedMenu.Commands[0].Code, 14);
  }
}

// A menu loaded by a running script starts its own run in the same buffer; the outer run
// goes on in those lines at its own line number.
TEST_F(ScriptTest, ScriptStartedByMenuSharesTheBuffer) {
  Write("INNER.DEF", CrLfLines({"*INNER.CMD", kHeader}));
  Write("INNER.CMD", CrLfLines({"title", "OUTL inner 2", "OUTL inner 3", "OUTL inner 4"}));
  std::string sent = RunScript(CrLfLines({"title", "MENU INNER.DEF", "OUTL outer 3", "OUTL outer 4"}));
  EXPECT_EQ(sent, "inner 2\r\ninner 3\r\ninner 4\r\ninner 3\r\ninner 4\r\n");
  EXPECT_EQ(CurrentMenuName, "INNER.DEF");
}

// A menu whose script loads the same menu again stops at the nesting limit of 16.
TEST_F(ScriptTest, MenuThatRunsItselfStopsAtTheNestingLimit) {
  Write("LOOP.DEF", CrLfLines({"*LOOP.CMD", kHeader}));
  Write("LOOP.CMD", CrLfLines({"title", "OUT x", "MENU LOOP.DEF"}));
  std::string sent = RunScript(CrLfLines({"title", "RUN LOOP.CMD"}), "START.CMD");
  EXPECT_EQ(sent, std::string(16, 'x'));
  EXPECT_EQ(Count(Log(), "nested too deeply"), 1u) << Log();
}

// Code 24: N.SCP first, then N.CMD, then the log line (also when neither exists).
TEST_F(ScriptTest, ScriptCommandRunsQuestionnaireThenCommandFile) {
  Write("POLL.SCP", CrLfLines({"Poll question", ">"}));
  Write("POLL.CMD", CrLfLines({"title", "OUTL from the script"}));
  Type("an answer\r");
  RunScriptCommand("POLL");
  std::string sent = Received();
  size_t question = sent.find("Poll question");
  size_t script = sent.find("from the script");
  ASSERT_NE(question, std::string::npos) << sent;
  ASSERT_NE(script, std::string::npos) << sent;
  EXPECT_LT(question, script);
  EXPECT_NE(Read("POLL.ANS").find("\r\nan answer\r\n"), std::string::npos);

  RunScriptCommand("NEITHER");
  EXPECT_EQ(Received(), "");
  std::string log = Log();
  EXPECT_NE(log.find("Script/Command File POLL completed.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Script/Command File NEITHER completed.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

// Text files, the pause, another prompt file, the log and the mail summary.
TEST_F(ScriptTest, NodeStatementsReachTheirOperations) {
  Write("TEXT/NEWS", CrLfLines({"news of the day"}));
  Write("ART.ANS", CrLfLines({"\x1b[1mbold art"}));
  Write("OTHER.TXT", CrLfLines({"[other pause]"}));
  Write("M0.USR", "General\r\n");
  Write("M0.MES", "");
  Write("M0.LMR", std::string(4, '\0'));
  Type("x");  // the key for MORE
  std::string sent = RunScript(CrLfLines({"title", "TT NEWS", "ANSI ART.ANS", "MORE", "CM 0", "AUD script was here",
                                      "LTXT OTHER.TXT", "OUTL done"}));
  size_t news = sent.find("news of the day\r\n");
  size_t art = sent.find("\x1b[1mbold art\r\n");
  size_t pause = sent.find("<1>");
  size_t mail = sent.find("<93> General");
  size_t no_mail = sent.find("<107>");
  size_t done = sent.find("done\r\n");
  EXPECT_TRUE(news < art && art < pause && pause < mail && mail < no_mail && no_mail < done &&
              done != std::string::npos)
      << sent;
  EXPECT_EQ(GetPrompt(1), "[other pause]");
  EXPECT_NE(Log().find("script was here\r\n"), std::string::npos) << Log();
}

}  // namespace
}  // namespace zun
