// The login at the graphics question and the name and password prompts, and its
// refusals, through whole node runs at the console.
#include <gtest/gtest.h>

#include <functional>

#include "login_board.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

const char* const kSeparatorLine =
    "/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-";

class LoginName : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLoginBoard(dir);
    AddCaller(dir, Caller("SYSOP", "SYS", 99));
    john = AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
    mary = AddCaller(dir, Caller("MARY ROE", "ROSE", 20));
  }
  BoardDir dir;
  int john = 0, mary = 0;
};

// The starter board configures no login steps: all twenty empty steps do nothing.
TEST_F(LoginName, KnownCallerWithPasswordIsCountedAndLogged) {
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Answer(node, "<15>", "john doe"));
  ASSERT_TRUE(Answer(node, "<22>", "secret"));
  ASSERT_TRUE(AtMenu(node));
  EXPECT_NE(node.Screen().find(MenuPrompt(10)), std::string::npos) << node.Screen();  // a new day
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  UserRecord u = ReadCaller(dir, john);
  EXPECT_EQ(u.Calls, 5);
  EXPECT_EQ(u.LastCall, kToday);
  std::string log = dir.Read("AUDIT1.TXT");
  EXPECT_NE(log.find(std::string(kSeparatorLine) + "\r\nJOHN DOE from WARWICK, RI on at 12:00:"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" on 01-02-90\r\n"), std::string::npos) << log;
  EXPECT_EQ(ReadCaller(dir, mary).Calls, 4);
}

TEST_F(LoginName, InbatCodeInLowerCaseHandsTheLineOver) {
  // Node "01": the batch file is named by the node number, the data file by the suffix.
  dir.SetConfig(1, {"InbatCode2 = \"DOORGAME\""});
  dir.Write("ZUN01.TXT", PromptFile());
  dir.Write("MENU01.DEF", dir.Read("MENU1.DEF"));
  NodeRun node(dir, {"01", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Answer(node, "<15>", ""));  // an empty line matches no empty code
  ASSERT_TRUE(Answer(node, "<15>", "doorgame", 2));
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_EQ(dir.Read("NEXTDO1.BAT"), "ECHO OFF\r\nCLS\r\nECHO Running INBAT2...\r\nINBAT2\r\n");
  EXPECT_EQ(dir.Read("INBAT01.DAT"), "COM0\r\n0 BAUD,N,8,1\r\n");
  std::string log = dir.Read("AUDIT01.TXT");
  EXPECT_NE(log.find(std::string(kSeparatorLine) + "\r\nINBAT2 - Code Entered and Executed\r\n"), std::string::npos)
      << log;
}

TEST_F(LoginName, FrontEndHandshakeNeedsANameLine) {
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Answer(node, "<15>", "xxL2Rxx"));
  ASSERT_TRUE(Answer(node, "OK OK OK ", ""));  // no name: back to the prompt, no front end
  ASSERT_TRUE(Answer(node, "<15>", "NOBODY HERE", 2));
  ASSERT_TRUE(Answer(node, "<16>", "n"));
  ASSERT_TRUE(WaitForCount(node, "<17>", 1));
  EXPECT_EQ(Count(node.Screen(), "NO NO NO"), 0u) << node.Screen();
  // With a name after the handshake the front end is on and hears of the unknown name.
  ASSERT_TRUE(Answer(node, "<15>", "L2R", 3));
  ASSERT_TRUE(Answer(node, "OK OK OK ", "SOMEBODY ELSE", 2));
  ASSERT_TRUE(WaitForCount(node, "NO NO NO", 1)) << node.Screen();
}

TEST_F(LoginName, ThirdWrongPasswordEndsTheCallAndNamesAreAskedAgain) {
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Answer(node, "<15>", "JOHN DOE"));
  ASSERT_TRUE(Answer(node, "<22>", "WRONG"));
  ASSERT_TRUE(Answer(node, "<15>", "MARY ROE", 2));  // another name may be given
  ASSERT_TRUE(Answer(node, "<22>", "SECRET", 2));    // John's password is not Mary's
  ASSERT_TRUE(Answer(node, "<15>", "JOHN DOE", 3));
  ASSERT_TRUE(Answer(node, "<22>", "WRONG", 3));
  EXPECT_EQ(node.Wait(), 0);
  std::string screen = node.Screen();
  EXPECT_EQ(Count(screen, "<23>"), 3u) << screen;
  EXPECT_EQ(Count(screen, "<24>"), 1u) << screen;
  EXPECT_NE(screen.find(" * Closing and Recycling"), std::string::npos) << screen;
  // Nobody logged in: both records are as they were.
  EXPECT_EQ(ReadCaller(dir, john).LastCall, kYesterday);
  EXPECT_EQ(ReadCaller(dir, mary).Calls, 4);
}

// Until the password is given the named record is not the caller's: a session ended
// at the password prompt (here by the sysop's F1) leaves it as it was, so its owner
// still gets a new day's time. The lock-out keys F2 and F4 act on the account named:
// its lock-out byte is set and nothing else of it changes.
TEST_F(LoginName, SessionEndedAtThePasswordPromptSavesNoRecordButALockOutReachesIt) {
  dir.Write("F4.BAT", "exit 0\n");
  struct Case {
    const char* key;
    const char* logged;
    uint8_t lockout;
  } cases[] = {
      {"\x1bOP", "{*} Instant Logoff by F1 at ", 0},
      {"\x1bOQ", "{*} Instant Lockout by F2 at ", 1},
      {"\x1bOS", "{*} User sent to LOCKOUT batch file by F4 at ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    std::string before = dir.Read("ZUN.USR");
    NodeRun node(dir, {"1", "/L"}, ClockAt());
    ASSERT_TRUE(StartUserLogin(node));
    ASSERT_TRUE(Answer(node, "<15>", "JOHN DOE"));
    ASSERT_TRUE(node.WaitForText("<22>"));
    node.Keys(c.key);
    EXPECT_EQ(node.Wait(), 0);
    EXPECT_NE(dir.Read("AUDIT1.TXT").find(c.logged), std::string::npos);
    UserRecord u = ReadCaller(dir, john);
    EXPECT_EQ(u.Lockout, c.lockout);
    EXPECT_EQ(u.LastCall, kYesterday);
    std::string after = dir.Read("ZUN.USR");
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t k = 0; k < before.size(); ++k) changed += before[k] != after[k];
    EXPECT_EQ(changed, c.lockout ? 1u : 0u);
    dir.Write("ZUN.USR", before);
  }
}

TEST_F(LoginName, CallerBelowPasswordLevelIsNeverAskedForOne) {
  AddCaller(dir, Caller("LOW LEVEL", "PW", 9));  // PasswordLevel 10
  dir.SetConfig(1, {"LoginStep[1] = \"B\"", "LoginStepWhen[1] = \"N\""});  // holds the screen
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node));
  ASSERT_TRUE(Answer(node, "<15>", "LOW LEVEL"));
  ASSERT_TRUE(node.WaitForText("<1>"));
  EXPECT_EQ(Count(node.Screen(), "<22>"), 0u) << node.Screen();
  node.Keys(" ");
  ASSERT_TRUE(LogOff(node, "LOW LEVEL"));
}

// The graphics question: Y (colour) outlasts the record's own type, another letter not.
TEST_F(LoginName, ColourChosenAtTheGraphicsQuestionSurvivesTheRecord) {
  struct Case {
    const char* answer;
    const char* name_prompt;  // prompt 15 of the prompt file the answer selects
    char saved;
  } cases[] = {{"y", "C-NAME", 'C'}, {"a", "A-NAME", 'V'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    BoardDir board;
    MakeLoginBoard(board);
    board.Write("TEXT/GRAPH.MEN", "Which graphics?\r\n");
    board.Write("CZUN1.TXT", PromptFile({{15, "C-NAME"}}));
    board.Write("AZUN1.TXT", PromptFile({{15, "A-NAME"}}));
    UserRecord stored = Caller("JOHN DOE", "SECRET", 20);
    stored.Option2 = "V";
    int number = AddCaller(board, stored);
    NodeRun node(board, {"1", "/L"}, ClockAt());
    ASSERT_TRUE(StartUserLogin(node));
    ASSERT_TRUE(Answer(node, "<87>", c.answer));
    // The chosen letter's prompt file is in force from the name prompt on.
    ASSERT_TRUE(Answer(node, c.name_prompt, "JOHN DOE"));
    ASSERT_TRUE(Answer(node, "<22>", "SECRET"));
    ASSERT_TRUE(LogOff(node, "JOHN DOE"));
    EXPECT_EQ(ReadCaller(board, number).Option2, std::string(1, c.saved));
  }
}

// Callers the login turns away, each ending the node with its exit code.
TEST(LoginRefusal, EndsTheNodeWithItsCodeAndTexts) {
  struct Case {
    const char* what;
    std::vector<std::string> config;
    std::function<void(UserRecord&)> change;
    std::vector<std::pair<std::string, std::string>> answers;  // prompt, typed line
    int exit_code;
    const char* screen_text;
    const char* log_text;  // "" when nothing is logged
  } cases[] = {
      {"connection too slow", {"MinLogonSpeed = 20000"}, nullptr, {{"<15>", "JOHN DOE"}}, 1, nullptr,
       "User logged off before login - Connection too slow."},
      {"locked out", {}, [](UserRecord& u) { u.Lockout = 1; }, {{"<15>", "JOHN DOE"}, {"<22>", "SECRET"}}, 0,
       "<92>", ""},
      {"level too low", {}, [](UserRecord& u) { u.SecLevel = 4; }, {{"<15>", "JOHN DOE"}}, 0,
       "** Access Level too Low to Login **", "** Access Level too Low to Login **"},
      {"no time left today", {}, [](UserRecord& u) { u.LastCall = kToday, u.TimeLeft = 0; },
       {{"<15>", "JOHN DOE"}, {"<22>", "SECRET"}}, 0, "<4>", "Login not completed due to expired time."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardDir dir;
    MakeLoginBoard(dir);
    if (!c.config.empty()) dir.SetConfig(1, c.config);
    UserRecord u = Caller("JOHN DOE", "SECRET", 20);
    if (c.change) c.change(u);
    int number = AddCaller(dir, u);
    dir.Write("TEXT/300.TXT", "Too slow for this board.\r\n");
    NodeRun node(dir, {"1", "/L"}, ClockAt());
    ASSERT_TRUE(StartUserLogin(node));
    for (const auto& [prompt, line] : c.answers) ASSERT_TRUE(Answer(node, prompt, line));
    EXPECT_EQ(node.Wait(), c.exit_code);
    if (c.screen_text) {
      EXPECT_NE(node.Screen().find(c.screen_text), std::string::npos) << node.Screen();
    }
    std::string log = dir.Read("AUDIT1.TXT");
    if (*c.log_text) {
      EXPECT_NE(log.find(std::string(c.log_text) + "\r\n"), std::string::npos) << log;
    }
    EXPECT_EQ(ReadCaller(dir, number).Calls, u.Calls);  // not counted, nothing saved
  }
}

TEST(LoginRefusal, SysopLoginWithoutRecordOneSendsTheSysopToTheUserLogin) {
  BoardDir dir;
  MakeLoginBoard(dir);
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartSysopLogin(node));
  ASSERT_TRUE(node.WaitForText("Press any key to try again..."));
  EXPECT_NE(node.Screen().find("You cannot use Sysop Login the first time you log in.  Select"), std::string::npos);
  EXPECT_NE(node.Screen().find("\"Local User Login\" for the first login."), std::string::npos);
  EXPECT_TRUE(node.Running());  // until the sysop presses a key
  node.Keys(" ");
  EXPECT_EQ(node.Wait(), 0);
}

}  // namespace
}  // namespace zun
