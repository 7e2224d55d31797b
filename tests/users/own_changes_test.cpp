// The caller's own changes (menu code 2) and terminal type (menu code 17), run in
// process against a remote caller on the test line.
#include <string>

#include "shared/scramble.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

class OwnChangesTest : public RemoteCallerTest {
 protected:
  void SetUp() override {
    RemoteCallerTest::SetUp();
    UserRecord caller = TestCaller();
    caller.Password = Scramble("SECRET", PasswordKey);
    SetCaller(caller, 1);
  }
};

TEST_F(OwnChangesTest, LowerCasePasswordOpensTheRecord) {
  line.Type("secret\r\r");
  ChangeOwnInfo();
  std::string seen = line.Received();
  EXPECT_EQ(seen.find("secret"), std::string::npos);  // the password is not echoed
  EXPECT_NE(seen.find("Name: JOHN DOE\r\nFrom: SPRINGFIELD, IL\r\nComp: IBM PC\r\n"
                      "Tel#: (555)555-1234\r\nDOB : 07/04/60\r\n\r\n"
                      "Change your P)assword, C)ity & State, PH)one Number, CO)mputer Type\r\n"
                      "D)ate of birth, or Enter=Quit: "),
            std::string::npos)
      << seen;
  EXPECT_EQ(seen.find("Access Denied."), std::string::npos);
}

TEST_F(OwnChangesTest, WrongPasswordIsDeniedAndLoggedWithNothingChanged) {
  UserRecord before = CurrentUser;
  line.Type("wrong\rC\rNOWHERE, XX\r");
  ChangeOwnInfo();
  std::string seen = line.Received();
  EXPECT_EQ(seen, "\r\nEnter your current password for access: \r\nAccess Denied.\r\n");
  EXPECT_NE(Log().find("{*} User attempted record edit, but did not provide the correct "
                       "password {*}\r\n"),
            std::string::npos);
  EXPECT_EQ(CurrentUser.From, before.From);
  EXPECT_EQ(CurrentUser.Password, before.Password);
  // The one try is over: what the caller typed next is left for the menu.
  EXPECT_EQ(InputLine(""), "C");
  EXPECT_EQ(InputLine(""), "NOWHERE, XX");
}

TEST_F(OwnChangesTest, ChoicesChangeTheirFieldCutToItsWidth) {
  struct Case {
    const char* name;
    std::string typed;  // after the password, up to the quitting Enter
    std::string UserRecord::*field;
    std::string expected;
    size_t shows;  // how often the data was shown
  } cases[] = {
      {"Enter keeps From", "C\r\r", &UserRecord::From, "SPRINGFIELD, IL", 2},
      {"ENTER keeps From", "C\renter\r", &UserRecord::From, "SPRINGFIELD, IL", 2},
      {"unknown choice", "X\r", &UserRecord::From, "SPRINGFIELD, IL", 2},
      {"place", "c\rchicago, il\r", &UserRecord::From, "CHICAGO, IL", 2},
      {"phone cut to 13", "ph\r(312)555-12345678\r", &UserRecord::Phone, "(312)555-1234", 2},
      {"computer cut to 20", "CO\ramiga 2000 with extras galore\r", &UserRecord::Computer,
       "AMIGA 2000 WITH EXTR", 2},
      {"birth date cut to 8", "D\r12/31/59 or so\r", &UserRecord::DOB, "12/31/59", 2},
      {"two changes", "C\rx, y\rC\rz, w\r", &UserRecord::From, "Z, W", 3},
      // Shown to other callers in the node list: no sequence that works on a terminal
      // (the line input drops the BEL, so the title string loses just its introducer).
      {"place without sequences", "C\rchi\x1b]0;x\x07" "cago\x1b[2J, il\r", &UserRecord::From, "CHI0;XCAGO, IL", 2},
      {"password cut to 20", "P\rabcdefghijklmnopqrstuvwxy\r", &UserRecord::Password,
       Scramble("ABCDEFGHIJKLMNOPQRST", PasswordKey), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserRecord caller = TestCaller();
    caller.Password = Scramble("SECRET", PasswordKey);
    CurrentUser = caller;
    line.Type("SECRET\r" + c.typed + "\r");
    ChangeOwnInfo();
    std::string seen = line.Received();
    EXPECT_EQ(CurrentUser.*c.field, c.expected);
    EXPECT_EQ(Count(seen, "Name: JOHN DOE\r\n"), c.shows) << seen;
    EXPECT_EQ(CurrentUser.Name, "JOHN DOE");
  }
  // The value prompt names the key chosen.
  CurrentUser.Password = Scramble("SECRET", PasswordKey);
  line.Type("SECRET\rPH\r\r\r");
  ChangeOwnInfo();
  EXPECT_NE(line.Received().find("\r\n\r\nNew Information for PH (Enter=Quit): "),
            std::string::npos);
}

TEST_F(OwnChangesTest, NewPasswordOpensTheRecordNextTime) {
  line.Type("secret\rP\rnew one\r\r");
  ChangeOwnInfo();
  line.Received();
  line.Type("NEW ONE\r\r");
  ChangeOwnInfo();
  EXPECT_EQ(line.Received().find("Access Denied."), std::string::npos);
}

class TerminalTypeTest : public OwnChangesTest {
 protected:
  void SetUp() override {
    OwnChangesTest::SetUp();
    board.Write("TEXT/COLORS.HLP", "C is for colour\r\n");
    board.Write("CZUN2.TXT", std::string(79, '\n') + "Colours on!\r\n");
  }
};

TEST_F(TerminalTypeTest, QuestionMarkShowsTheHelpAndAsksAgain) {
  line.Type("?\rc\r");
  ChangeTerminalType();
  std::string seen = line.Received();
  EXPECT_EQ(seen,
            "\r\nP79? ?\r\nC is for colour\r\nP79? c\r\nColours on!\r\n");
  EXPECT_EQ(TerminalType(), 'C');
  EXPECT_EQ(PromptFileName, "CZUN2.TXT");
  EXPECT_NE(Log().find("Terminal Type Changed to: C\r\n"), std::string::npos);
}

TEST_F(TerminalTypeTest, WithoutItsOwnPromptFileTheTypeIsNoneChosen) {
  for (const char* typed : {"v\r", "1\r", "\r", "Cx\r"}) {
    SCOPED_TRACE(typed);
    SetTerminalType('C');
    LoadPrompts("CZUN2.TXT");
    // The last case: C chosen again after the sysop removed its prompt file.
    if (std::string(typed) == "Cx\r") std::remove((board.path() + "/CZUN2.TXT").c_str());
    line.Type(typed);
    ChangeTerminalType();
    EXPECT_EQ(TerminalType(), kNoTerminalType);
    EXPECT_EQ(PromptFileName, "ZUN2.TXT");
    // Prompt 80 comes from the plain prompt file now in force.
    std::string seen = line.Received();
    EXPECT_EQ(seen.substr(seen.size() - 6), "P80?\r\n");
  }
  EXPECT_EQ(Count(Log(), "Terminal Type Changed to: |\r\n"), 4u);
}

}  // namespace
}  // namespace zun
