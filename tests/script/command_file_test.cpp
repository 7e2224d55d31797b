// Command files: the line rules, the output statements, LET, IF and GOTO, RUN, and the
// script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_fixture.h"

namespace zun {
namespace {

struct ScriptCase {
  const char* what;
  std::vector<std::string> lines;  // TEST.CMD
  std::string sent;                // what the caller gets
  std::vector<std::string> other = {};  // TWO.CMD, when given
};

// Adds the table parameter to ScriptTest in a subclass, so the plain TEST_F cases below can use
// the same fixture without one.
class CommandFileTest : public ScriptTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(CommandFileTest, SendsWhatTheScriptSays) {
  const ScriptCase& c = GetParam();
  // The second file must be on the board before the run starts, because RUN looks for it while the
  // first program is executing.
  if (!c.other.empty()) Write("TWO.CMD", CrLfLines(c.other));
  EXPECT_EQ(RunScript(CrLfLines(c.lines)), c.sent);
  // No case of the table is a script error.
  EXPECT_EQ(Log().find("Script error"), std::string::npos) << Log();
}

// Expected output is exact, with control bytes. In the first row OUTS adds a blank after its text
// and OUTL adds CR LF. OUTC 300 sends a comma, since 300 - 256 = 44, and OUTC x sends a NUL. That
// NUL is appended as a char because a string built from a plain literal would stop at it.
const ScriptCase kCases[] = {
    {"output statements", {"title", "OUT a", "OUTS b", "OUTL c", "OUTC 65", "OUTC 300", "OUTC x"},
     std::string("ab c\r\nA,") + '\0'},
    {"blanks after the first one stay in the operand", {"title", "OUTL  two  blanks "}, " two  blanks \r\n"},
    {"keyword upper-cased, operand as written", {"title", "outl Mixed Case"}, "Mixed Case\r\n"},
    {"an operand equal to the keyword is empty", {"title", "OUTL OUTL", "OUT x"}, "\r\nx"},
    {"line 1 never runs", {"OUTL one", "OUTL two"}, "two\r\n"},
    {"empty lines, comments and unknown keywords do nothing",
     {"title", "", "REM OUTL hidden", "; OUTL no", "OUTX y", "", "OUTL shown"}, "shown\r\n"},
    {"START: in any case: the last one counts",
     {"title", "OUTL 2", "start:", "OUTL 4", "Start:", "OUTL 6"}, "6\r\n"},
    {"START: with anything after it is no start", {"title", "OUTL 2", "START: now", "OUTL 4"}, "2\r\n4\r\n"},
    {"END in capitals without operand ends the run", {"title", "OUTL a", "END", "OUTL b"}, "a\r\n"},
    {"end in lower case without operand does nothing; with an operand it ends",
     {"title", "end", "OUTL still", "end now", "OUTL never"}, "still\r\n"},
    {"a first line !!! runs nothing", {"!!!", "OUTL x", "START:", "OUTL y"}, ""},
    {"LET and OUTV: a text, a copy, the caller's name",
     {"title", "LET %1=Hello", "LET %2=%1", "OUTV %2", "OUTS", "LET %3=!1", "OUTV x3"}, "Hello JOHN DOE"},
    {"LET keeps blanks and further = in the text", {"title", "LET %1= a=b ", "OUTV %1"}, " a=b "},
    {"numbers read back as decimal text; field 10 leaves the variable alone",
     {"title", "LET %1=!9", "LET %2=!12", "LET %3=!10", "OUTS", "OUTV %1", "OUTS", "OUTV %2", "OUTS", "OUTV %3"},
     " 20 45 !10"},
    {"variables start empty", {"title", "OUT [", "OUTV %23", "OUT ]"}, "[]"},
    {"IF ignores case and jumps to the label",
     {"title", "LET %1=Yes", "IF %1=yes@OK", "OUTL not taken", "OK:", "OUTL jumped"}, "jumped\r\n"},
    {"IF with a variable on the right",
     {"title", "LET %1=abc", "LET %2=ABC", "IF %1=%2@SAME", "OUTL differ", "END", "SAME:", "OUTL same"}, "same\r\n"},
    {"IF not equal goes on", {"title", "LET %1=no", "IF %1=yes@OK", "OUTL next", "END", "OK:", "OUTL jumped"},
     "next\r\n"},
    {"IF of an empty variable with an empty value", {"title", "IF %4=@E", "OUTL no", "E:", "OUTL empty"},
     "empty\r\n"},
    {"GOTO: labels ignore case, the later of two counts",
     {"title", "GOTO There", "THERE:", "OUTL first", "END", "there:", "OUTL second"}, "second\r\n"},
    {"a loop through GOTO and IF",
     {"title", "LET %1=a", "AGAIN:", "OUTV %1", "IF %1=b@DONE", "LET %1=b", "GOTO AGAIN", "DONE:", "OUTL ."},
     "ab.\r\n"},
    {"RUN keeps the variables and starts at line 2 of the new file",
     {"title", "LET %1=kept", "RUN TWO.CMD", "OUTL never"}, "kept\r\n", {"OUTL not run", "OUTV %1", "OUTL"}},
    {"RUN starts after the new file's START:",
     {"title", "RUN TWO.CMD"}, "11\r\n",
     {"1", "OUTL 2", "3", "4", "5", "6", "7", "8", "9", "START:", "OUTL 11"}},
    {"RUN of a missing file tells the caller and ends the run",
     {"title", "RUN NOPE.CMD", "OUTL never"}, "Command file not found: NOPE.CMD\r\n"},
};

// No name generator is given, so the cases are numbered by their place in the table, from 0.
// Inserting a row renumbers those behind it.
INSTANTIATE_TEST_SUITE_P(Scripts, CommandFileTest, ::testing::ValuesIn(kCases));

TEST_F(ScriptTest, MissingCommandFileIsReportedToTheCaller) {
  // Calls RunCommandFile directly, since RunScript would first create the file that has to be
  // absent.
  RunCommandFile("ABSENT.CMD");
  EXPECT_EQ(Received(), "Command file not found: ABSENT.CMD\r\n");
}

// Line 199 takes every line from the 199th on, so it holds the last; line 200 stays empty.
TEST_F(ScriptTest, LongFileKeepsItsFirst198LinesAndItsLast) {
  std::vector<std::string> lines = {"title"};
  while (lines.size() < 197) lines.push_back("REM");
  lines.push_back("OUTL line 198");
  while (lines.size() < 260) lines.push_back("OUTL lost " + std::to_string(lines.size() + 1));
  lines.push_back("OUTL last");
  EXPECT_EQ(RunScript(CrLfLines(lines)), "line 198\r\nlast\r\n");
  // MessageLines is indexed by line number from 1, so the slots can be compared directly with the
  // file's lines.
  EXPECT_EQ(MessageLines[199], "OUTL last");
  EXPECT_EQ(MessageLines[200], "");
  EXPECT_EQ(MessageLines[198], "OUTL line 198");
}

TEST_F(ScriptTest, LongLinesAreCutTo80) {
  std::string text(100, 'x');
  // The limit covers the whole line: "OUT " takes 4 of the 80 characters, which leaves 76 of the
  // 100 x's.
  EXPECT_EQ(RunScript(CrLfLines({"title", "OUT " + text})), text.substr(0, 76));
}

// The program stays in the shared buffer; the variables die with the run.
TEST_F(ScriptTest, VariablesArePrivateToOneRun) {
  EXPECT_EQ(RunScript(CrLfLines({"title", "LET %1=first run", "OUTV %1"})), "first run");
  EXPECT_EQ(RunScript(CrLfLines({"title", "OUT [", "OUTV %1", "OUT ]"}), "B.CMD"), "[]");
  EXPECT_EQ(MessageLines[2], "OUT [");
}

// Bad numbers and missing labels do nothing; each faulty line is logged once, naming the
// file and the line, however often it runs, and the run goes on.
TEST_F(ScriptTest, ScriptErrorsAreLoggedOncePerLine) {
  std::string sent = RunScript(CrLfLines({
      "title",
      "LET %5=a",
      "AGAIN:",
      "OUTV %30",          // 4: runs twice
      "IF %5=b@DONE",
      "LET %5=b",
      "GOTO AGAIN",
      "DONE:",
      "GOTO NOWHERE",      // 9
      "LET !16=x",         // 10
      "LET %0=x",          // 11
      "IN %x",             // 12: nothing is read
      "IF %1=x@MISSING",   // not equal: no jump, no error
      "LET %2=%24",        // 14
      "LET %3=!99",        // 15
      "IF %-1=@X",         // 16
      "OUTV %5",
  }));
  // Only the last OUTV sends anything, which shows that the faulty lines put out nothing and did
  // not stop the run.
  EXPECT_EQ(sent, "b");
  std::string log = Log();
  const char* expected[] = {"TEST.CMD line 4:", "TEST.CMD line 9:", "TEST.CMD line 10:", "TEST.CMD line 11:",
                            "TEST.CMD line 12:", "TEST.CMD line 14:", "TEST.CMD line 15:", "TEST.CMD line 16:"};
  for (const char* e : expected) EXPECT_EQ(Count(log, std::string("Script error in ") + e), 1u) << e << "\n" << log;
  EXPECT_EQ(Count(log, "Script error"), 8u) << log;
  EXPECT_NE(log.find("line 9: no label NOWHERE"), std::string::npos) << log;
}

// Whatever a line holds, the run stays inside the variables and fields and ends.
TEST_F(ScriptTest, MalformedOperandsAreIgnored) {
  // A copy taken before the run, because LET !1=% and its neighbours aim at the live record.
  UserRecord before = CurrentUser;
  // The closing LET and OUTV on %23 are well formed; their "ok" proves that the run got past every
  // line before them.
  std::string sent = RunScript(CrLfLines({
      "title", "LET", "LET =", "LET %=", "LET !=%", "LET x", "LET %99999999999999=a", "LET !-3=!-4",
      "LET !1=%", "LET %1=!", "IF", "IF %1", "IF %1@L=x", "IF =@", "OUTV", "OUTV %", "IN", "GOTO",
      "OUTC", "OUTC -1", "OUTC 99999999999999999999", "LET %23=ok", "OUTV %23"}));
  // Compares just the end, because the OUTC lines may send bytes of their own first.
  EXPECT_EQ(sent.substr(sent.size() - 2), "ok");
  EXPECT_EQ(CurrentUser.Name, before.Name);
  EXPECT_EQ(CurrentUser.SecLevel, before.SecLevel);
}

}  // namespace
}  // namespace zun
