// New-user registration through whole node runs at the console.
#include <gtest/gtest.h>

#include "login_board.h"
#include "harness/node_harness.h"
#include "shared/scramble.h"

namespace zun {
namespace {

using namespace login_test;

const char* const kNameQ = "What is your first AND last name?";
const char* const kPlaceQ = "Where are you calling from? (City, State or Country):";
const char* const kPhoneQ = "What is your voice phone number? (Format: (xxx)xxx-xxxx:";
const char* const kBirthQ = "What is your date of birth (Format: MM/DD/YY):";
const char* const kComputerQ = "What kind of computer do you have? 20 Characters maximum:";
const char* const kTerminalQ = "Would you like C)olor Graphics, A)scii Graphics, V)T100, or N)o Graphics:";
const char* const kPasswordQ = "What would you like your password to be? (20 Characters, Will not echo.):";
const char* const kAgainQ = "Re-enter your password for verification. (20 Characters, Will not echo.):";
const char* const kCorrectQ = "Is all the above information correct? (Y/N):";

// An unknown name at the login, the new-user question, the rules and AGREE.
bool ReachQuestionnaire(NodeRun& node, const std::string& agree = "agree") {
  return StartUserLogin(node) && Reply(node, "<15>", "NEW CALLER") && Reply(node, "<16>", "y") &&
         Reply(node, "<18>", "ok") && Reply(node, ">", agree);
}

bool FillIn(NodeRun& node, const std::string& name, bool with_birth_date) {
  return Reply(node, kNameQ, name) && Reply(node, kPlaceQ, "WARWICK, RI") &&
         Reply(node, kPhoneQ, "(401)555-0000") && (!with_birth_date || Reply(node, kBirthQ, "01/01/61")) &&
         Reply(node, kComputerQ, "pc") && Reply(node, kTerminalQ, "c") && Reply(node, kPasswordQ, "pw") &&
         Reply(node, kAgainQ, "pw");
}

// Wrong answers first: each is refused with its message and the question asked again.
TEST(Registration, RefusesBadAnswersAndSavesTheConfirmedRound) {
  BoardDir dir;
  MakeLoginBoard(dir);
  dir.Write("Badnames.Idx", "SYS_OP\r\n");
  AddCaller(dir, Caller("JOHN SMITHSON", "X", 20));
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(ReachQuestionnaire(node));

  struct Refused {
    const char* question;
    const char* typed;
    const char* message;
  } refused[] = {
      {kNameQ, "JOHNSMITH", "There must be a space seperating your first from your last name."},
      {kNameQ, "john smithson", "Sorry, your name duplicates a current bbs user."},
      {kNameQ, "the sys op", "Only real names are allowed."},
      {kNameQ, "EVIL\x1a NAME", "Only real names are allowed."},  // ^Z would end Users.Idx
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.typed);
    ASSERT_TRUE(Reply(node, r.question, r.typed));
    ASSERT_TRUE(node.WaitForText(r.message)) << node.Screen();
  }
  // A blank before the name makes no lookalike of it.
  ASSERT_TRUE(Reply(node, kNameQ, " john smithson"));
  ASSERT_TRUE(WaitForCount(node, "Sorry, your name duplicates a current bbs user.", 2)) << node.Screen();
  ASSERT_TRUE(Reply(node, kNameQ, "mary jones"));
  Refused more[] = {
      {kPlaceQ, "CRANSTON RI", "seperating city from state or country."},
      {kPhoneQ, "401-555-1212", "Phone number must be in this format: (xxx)xxx-xxxx."},
      {kBirthQ, "7/4/60", "You must enter the birthdate in this format: MM/DD/YY."},
  };
  const char* accepted[] = {"cranston,ri", "(401)555-1212 9", "07/04/60"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(more[i].typed);
    ASSERT_TRUE(Reply(node, more[i].question, more[i].typed));
    ASSERT_TRUE(node.WaitForText(more[i].message)) << node.Screen();
    if (i == 2) {  // 07-04-60 has no slashes either
      ASSERT_TRUE(Reply(node, kBirthQ, "07-04-60"));
      ASSERT_TRUE(WaitForCount(node, more[i].message, 2)) << node.Screen();
    }
    ASSERT_TRUE(Reply(node, more[i].question, accepted[i]));
  }
  ASSERT_TRUE(Reply(node, kComputerQ, "amiga 2000"));
  ASSERT_TRUE(Reply(node, kTerminalQ, "a"));
  ASSERT_TRUE(Reply(node, kPasswordQ, "secret"));
  ASSERT_TRUE(Reply(node, kAgainQ, "other"));
  ASSERT_TRUE(node.WaitForText("Passwords do not match, try again."));
  ASSERT_TRUE(Reply(node, kPasswordQ, "secret"));
  ASSERT_TRUE(Reply(node, kAgainQ, "SECRET"));
  ASSERT_TRUE(node.WaitForText(kCorrectQ));
  EXPECT_EQ(RowStartingWith(node, "1. Name"), "1. Name     : MARY JONES");
  EXPECT_EQ(RowStartingWith(node, "2. From"), "2. From     : CRANSTON, RI");
  EXPECT_EQ(RowStartingWith(node, "3. Phone"), "3. Phone #  : (401)555-1212");
  EXPECT_EQ(RowStartingWith(node, "4. Computer"), "4. Computer : AMIGA 2000");
  EXPECT_EQ(RowStartingWith(node, "5. Password"), "5. Password : <concealed>");
  EXPECT_EQ(RowStartingWith(node, "6. Birthdate"), "6. Birthdate: 07/04/60");

  // N: the whole questionnaire again, and the new answers replace the old.
  ASSERT_TRUE(Reply(node, kCorrectQ, "n"));
  ASSERT_TRUE(FillIn(node, "MARY JONES", true));
  ASSERT_TRUE(Reply(node, kCorrectQ, "y"));
  ASSERT_TRUE(node.WaitForText("Saved.")) << node.Screen();
  ASSERT_TRUE(AtMenu(node));
  EXPECT_NE(node.Screen().find(MenuPrompt(10)), std::string::npos) << node.Screen();  // no password asked
  EXPECT_EQ(Count(node.Screen(), "<22>"), 0u);
  ASSERT_TRUE(LogOff(node, "MARY JONES"));

  EXPECT_EQ(dir.Read("Users.Idx"), "1         JOHN SMITHSON\r\n2         MARY JONES\r\n");
  ASSERT_EQ(RecordCount(dir), 2);
  UserRecord u = ReadCaller(dir, 2);
  EXPECT_EQ(u.Name, "MARY JONES");
  EXPECT_EQ(u.From, "WARWICK, RI");
  EXPECT_EQ(u.Phone, "(401)555-0000");
  EXPECT_EQ(u.DOB, "01/01/61");
  EXPECT_EQ(u.Computer, "PC");
  EXPECT_EQ(u.Option2, "C");
  EXPECT_EQ(u.Password, Scramble("PW", PasswordKey));
  EXPECT_EQ(u.FirstCall, kToday);
  EXPECT_EQ(u.LastCall, kToday);  // saved at the end of the session
  EXPECT_EQ(u.SecLevel, 10);      // NewUserLevel
  EXPECT_EQ(u.Calls, 1);
  EXPECT_EQ(u.HelpLev, 3);
  EXPECT_EQ(u.CurrentBase, "AN");
  EXPECT_EQ(u.LstDLchk, "00-00-00");
  EXPECT_EQ(u.Option1, "1");
  std::string log = dir.Read("AUDIT1.TXT");
  EXPECT_NE(log.find("MARY JONES from WARWICK, RI on at "), std::string::npos) << log;
  EXPECT_NE(log.find("{*} New User {*}\r\n"), std::string::npos) << log;
}

TEST(Registration, FirstCallerIsRecordOneAndSlashYLeavesOutTheBirthDate) {
  BoardDir dir;
  MakeLoginBoard(dir);
  NodeRun node(dir, {"1", "/L", "/Y"}, ClockAt());
  ASSERT_TRUE(ReachQuestionnaire(node));
  ASSERT_TRUE(FillIn(node, "FIRST CALLER", false));
  ASSERT_TRUE(node.WaitForText(kCorrectQ));
  EXPECT_EQ(node.Screen().find(kBirthQ), std::string::npos) << node.Screen();
  EXPECT_EQ(RowStartingWith(node, "6."), "");
  ASSERT_TRUE(Reply(node, kCorrectQ, "y"));
  ASSERT_TRUE(LogOff(node, "FIRST CALLER"));
  EXPECT_EQ(dir.Read("Users.Idx"), "1         FIRST CALLER\r\n");
  ASSERT_EQ(RecordCount(dir), 1);
  EXPECT_EQ(ReadCaller(dir, 1).DOB, "");
}

// Registrations that end the call; nothing reaches the user file or the index.
TEST(Registration, EndsTheCallWithoutWritingWhenRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> config;
    const char* index;  // Users.Idx before the call
    const char* agree;
    bool fill_in;
    int exit_code;
    const char* screen_text;
    const char* log_text;
  } cases[] = {
      {"board closed", {"NewUsersAllowed = 0"}, "", nullptr, false, 4, "Closed to new callers.",
       "{*} New User Attempted Access - Logged Off - Closed BBS {*}"},
      {"rules not accepted", {}, "", "no", false, 0, "<21>", "{*} User did not agree with new user file {*}"},
      {"user file full", {}, "9999      LAST ONE\r\n", "agree", true, 0,
       "Sorry, no new users can be registered now.", "{*} New user not saved: user file full at record 9999 {*}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardDir dir;
    MakeLoginBoard(dir);
    if (!c.config.empty()) dir.SetConfig(1, c.config);
    dir.Write("Users.Idx", c.index);
    dir.Write("TEXT/CLOSED.TXT", "Closed to new callers.\r\n");
    NodeRun node(dir, {"1", "/L"}, ClockAt());
    ASSERT_TRUE(StartUserLogin(node));
    ASSERT_TRUE(Reply(node, "<15>", "NEW CALLER"));
    ASSERT_TRUE(Reply(node, "<16>", "y"));
    if (c.agree) {
      ASSERT_TRUE(Reply(node, "<18>", "ok"));
      ASSERT_TRUE(Reply(node, ">", c.agree));
    }
    if (c.fill_in) {
      ASSERT_TRUE(FillIn(node, "MARY JONES", true));
      ASSERT_TRUE(Reply(node, kCorrectQ, "y"));
    }
    EXPECT_EQ(node.Wait(), c.exit_code);
    EXPECT_NE(node.Screen().find(c.screen_text), std::string::npos) << node.Screen();
    EXPECT_NE(dir.Read("AUDIT1.TXT").find(std::string(c.log_text) + "\r\n"), std::string::npos)
        << dir.Read("AUDIT1.TXT");
    EXPECT_EQ(dir.Read("Users.Idx"), c.index);
    EXPECT_EQ(RecordCount(dir), 0);
  }
}

}  // namespace
}  // namespace zun
