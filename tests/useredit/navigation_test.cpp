#include <gtest/gtest.h>
#include <pty.h>

#include "sample_users.h"
#include "useredit_harness.h"

namespace zun {
namespace {

constexpr const char* kPrompt =
    "ENTER)next, P)revious, #)number, E)dit, S)earch, C)ontinue Search Q)uit: ";

TEST(UserEditNavigation, CommandsMoveBetweenRecords) {
  struct Case {
    const char* input;
    std::vector<long> shown;
  } cases[] = {
      {"\n\n\nQ\n", {1, 2, 3, 1}},  // empty line on the last record shows record 1
      {"3\nQ\n", {1, 3}},            // the last record's number
      {"2\n0\nQ\n", {1, 2, 2}},      // 0 keeps the current record
      {"2\n4\nQ\n", {1, 2, 2}},      // one past the end keeps it too
      {"2\n-1\n", {1, 2, 2}},
      {"  3\r\n", {1, 3}},           // leading blanks, a CR LF line end
      {"3\nP\np\n", {1, 3, 2, 1}},
      {"P\n", {1, 1}},               // previous at record 1 starts over at record 1
      {"xyz\n2x\n", {1, 1, 1}},      // anything else shows the record again
      {"#\n", {1}},                  // the hint, no record shown again
      {"E\n\n", {1, 2}},             // no field number: empty answer is "next"
      {"E\n0\n", {1, 1}},            // not a field: the record again
      {"2\nE\nP\n", {1, 2, 1}},      // the answer acts as a command
      {"E\nE\n", {1, 1}},            // but E is not looked at again
      {"E\n#\n", {1}},
      {"e\nQ\nE\n", {1}},            // Q from the edit question ends the program
  };
  EditorDir dir;
  dir.WriteUsers(SampleUsers({100, 10, 20}));
  for (const auto& c : cases) {
    EditorRun run = dir.Run(c.input);
    EXPECT_EQ(ShownRecords(run.output), c.shown) << c.input;
    EXPECT_EQ(run.exit_code, 0) << c.input;
  }
}

TEST(UserEditNavigation, EditQuestionIsAskedOnceAndHintLeavesTheCursorAlone) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({100}));
  EditorRun run = dir.Run("E\nE\n#\n");
  EXPECT_EQ(Occurrences(run.output, "Edit what field number (Enter to Quit): "), 1u);
  // Through a pipe there is no cursor to hide: the hint comes plain, then the prompt.
  EXPECT_NE(run.output.find(std::string(kPrompt) +
                            " Just type in the number at the command line, do not use #.\n" + kPrompt),
            std::string::npos);
  EXPECT_EQ(run.output.find("\x1b["), std::string::npos);
}

TEST(UserEditNavigation, HintHidesAndRestoresTheCursorOnATerminal) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({100}));
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(in[0], 0);
    dup2(slave, 1);
    close(in[0]); close(in[1]); close(master); close(slave);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    execl(ZUN_BIN_DIR "/src/useredit/useredit", "useredit", (char*)nullptr);
    _exit(127);
  }
  close(in[0]);
  close(slave);
  ASSERT_EQ(write(in[1], "#\nQ\n", 4), 4);
  close(in[1]);
  std::string output;
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) output.append(buf, size_t(n));  // EIO once it ends
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The terminal turns line ends into CR LF.
  EXPECT_NE(output.find("\x1b[?25l Just type in the number at the command line, do not use #.\r\n\x1b[?25h"),
            std::string::npos)
      << output;
  EXPECT_EQ(Occurrences(output, "\x1b[?25"), 2u);
}

TEST(UserEditNavigation, QuitSaysGoodbye) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({100}));
  EditorRun run = dir.Run("q\n\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.output.ends_with(std::string(kPrompt) + "\nThank you for using ZUN-PC\n\n"))
      << run.output;
  EXPECT_EQ(ShownRecords(run.output), std::vector<long>{1});
}

TEST(UserEditNavigation, ShowsEveryFieldWithItsLabel) {
  EditorDir dir;
  UserRecord u = SampleUser("JOHN DOE", 10);
  u.Lockout = 1;
  u.UploadKB = 1234.5;
  u.Calls = -2;
  dir.WriteUsers({u}, "zun.usr");  // the file is found whatever the case of its name
  EditorRun run = dir.Run("");
  EXPECT_EQ(run.output,
            "\n"
            "----------- #1 -------------\n"
            " 1.     Name: JOHN DOE\n"
            " 2.     From: SPRINGFIELD, IL\n"
            " 3.    Phone: (217)555-1234\n"
            " 4       DOB: 01/02/60\n"
            " 5. Computer: IBM PC\n"
            " 6. Password: <concealed>\n"
            " 7. 1st Call: 03-04-91\n"
            " 8. Lst Call: 05-06-91\n"
            " 9. SecLevel: 10\n"
            "10. #ofCalls: -2\n"
            "11.  Lockout: TRUE\n"
            "12. #ofUplds: 3\n"
            "13. #ofDnlds: 4\n"
            "14.   #ofULK: 1235\n"
            "15.   #ofDLK: 11\n"
            "16.  HelpLev: 3\n"
            "17. TimeLeft: 45\n"
            "18. LstDLchk: 00-00-00\n"
            "19.  Option1: 1\n"
            "20.  Option2: C\n"
            "\n" +
                std::string(kPrompt) + "\n");
  EXPECT_EQ(run.exit_code, 0);
}

TEST(UserEditNavigation, ControlBytesOfFieldsAreShownAsCaretLetters) {
  EditorDir dir;
  UserRecord u = SampleUser("EVIL\x1b[2JNAME", 10);
  u.Computer = std::string("PC\x7f");
  dir.WriteUsers({u});
  EditorRun run = dir.Run("");
  EXPECT_NE(run.output.find(" 1.     Name: EVIL^[[2JNAME\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" 5. Computer: PC^?\n"), std::string::npos);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

TEST(UserEditFile, NoRecordsSaysSoAndEnds) {
  for (std::string bytes : {std::string(), std::string(100, 'x')}) {  // a partial record is none
    EditorDir dir;
    dir.Write("ZUN.USR", bytes);
    EditorRun run = dir.Run("\n\nQ\n");
    EXPECT_EQ(run.output, "ZUN.USR holds no user records: there is nothing to edit.\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(dir.Read("ZUN.USR"), bytes);
  }
}

TEST(UserEditFile, MissingFileIsARuntimeError) {
  EditorDir dir;
  EditorRun run = dir.Run("Q\n");
  EXPECT_EQ(run.output, "Runtime error 2\n");
  EXPECT_EQ(run.exit_code, 2);
}

}  // namespace
}  // namespace zun
