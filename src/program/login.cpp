// The login: from a connected caller (or a local or resumed one) to a caller who may
// use the board. Every refusal ends the node; Login returns only for an accepted caller.
#include <string>

#include "menus/menus.h"
#include "node/node.h"
#include "pc/clock.h"
#include "pc/com_ports.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "program/login.h"
#include "program/wait_for_call.h"
#include "serial/serial.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/login_internal.h"
#include "users/login_rules.h"
#include "users/users.h"

namespace zun {

namespace {

constexpr int kPasswordTries = 3;

// Who is logging in, as the login learns it.
struct LoginCaller {
  int number = 0;
  bool password_free = false;
  bool created = false;  // registered during this login
};

void SetStartValues() {
  CrtClrScr();
  DiscardReceived();
  UserNumber = 0;
  NamedUserNumber = 0;
  FrontEndMode = false;
  // Nothing of the previous caller may show through (macros, reserved bytes).
  CurrentUser = UserRecord{};
  CurrentUser.Option2 = std::string(1, kNoTerminalType) + "-";
  CurrentUser.TimeLeft = 10;
}

bool LoadTerminalPrompts(char letter) {
  std::string name = std::string(1, letter) + "ZUN" + NodeSuffix + ".TXT";
  if (!FileExists(name)) return false;
  LoadPrompts(name);
  return true;
}

void AskGraphics() {
  if (!DosFileExists(NodeConfig.TextDirectory + "\\GRAPH.MEN")) return;
  ShowTextFile("GRAPH.MEN");
  DrainUnlessLocal();
  DiscardReceived();
  std::string answer = InputLine(GetPrompt(kGraphicsPrompt));
  CheckLogonSpeed();
  CheckInbatCode(answer);
  char letter = FirstUpper(answer);
  if (letter == 'Y') {
    SetTerminalType('C');
    if (!LoadTerminalPrompts('C')) SetTerminalType(kNoTerminalType);
  } else if (letter >= 'A' && letter <= 'Z' && LoadTerminalPrompts(letter)) {
    SetTerminalType(letter);
  }
}

void ShowOpeningText() {
  ShowTextFile("TEXT.001");
  DrainUnlessLocal();
  CrtWrite("\r");
  DiscardReceived();
}

// Tells the caller's modem bank of a login step (the bank types a name the call
// brought with it, or counts a failed login against the caller's address).
void SignalModem(NodeEvent event) {
  if (!LocalSession) ComNodeEvent(NodeConfig.ComPort, event);
}

// The name prompt, until the name is found in Users.Idx or the caller registers.
LoginCaller AskForName() {
  for (;;) {
    SignalModem(NodeEvent::kNamePrompt);  // the bank types a name once per call at most
    // Blanks around a name are never part of it: " JOHN SMITH" is JOHN SMITH.
    std::string typed = TrimBlanks(InputLine(GetPrompt(kLoginNamePrompt)));
    CheckLogonSpeed();
    CheckInbatCode(typed);
    if (typed.find("L2R") != std::string::npos) {
      SendShort("OK OK OK ");
      std::string name = TrimBlanks(InputLine(""));
      if (name.empty()) continue;
      FrontEndMode = true;
      typed = name;
    }
    if (typed.empty()) continue;
    ShowStatusLine(UpperStr(typed));
    ShowInfoLine("User attempting to log in...");
    int number = FindUser(typed);
    if (number != 0) return {number, false, false};

    SendLine("");
    if (FrontEndMode) SendLine("NO NO NO");
    if (FirstUpper(InputLine(GetPrompt(kRegisterQuestionPrompt))) == 'Y') {
      SignUpNewUser();
      return {UserNumber, true, true};
    }
    SendText(GetPrompt(kNameNotFoundPrompt));
    SendLine("");
  }
}

void WaitForLocalKey() {
  while (ReadConsoleKey() == 0) {
    if (KeyboardInputEnded()) return;
    IdleWait(1000);
  }
}

[[noreturn]] void RefuseMissingRecord() {
  WriteLocalLine("");
  WriteLocalLine("You cannot use Sysop Login the first time you log in.  Select");
  WriteLocalLine("\"Local User Login\" for the first login.");
  WriteLocalLine("");
  CrtWrite("Press any key to try again...");
  WaitForLocalKey();
  CloseLog();
  if (!LocalSession) ComClose(false);
  EndNode(0);
}

void ReadCallerRecord(const LoginCaller& caller) {
  if (!caller.created) {
    bool colour = TerminalType() == 'C';
    if (!ReadUser(caller.number)) RefuseMissingRecord();
    // A colour choice made at the graphics question outlasts the stored type.
    if (colour) SetTerminalType('C');
    // The day's allowance is settled after the password; until then the minute check
    // must not count down what is left of an earlier day and throw the caller out.
    if (!IsToday(CurrentUser.LastCall)) CurrentUser.TimeLeft = 10;
  }
  ShowStatusLine(CurrentUser.Name);
}

bool PasswordGiven() {
  ShowInfoLine("Awaiting password verification.");
  if (!FrontEndMode) SendText(GetPrompt(kPasswordPrompt) + " ");
  EchoInput = false;
  std::string typed = InputLine("");
  EchoInput = true;
  return Cut(UpperStr(typed), kPasswordWidth) == Unscramble(CurrentUser.Password, PasswordKey);
}

void WrongPassword(int& failures) {
  if (FrontEndMode) SendLine("NO NO NO");
  FrontEndMode = false;
  SendText(GetPrompt(kWrongPasswordPrompt));
  SendLine("");
  if (++failures < kPasswordTries) return;
  SendText(GetPrompt(kPasswordTriesPrompt));
  SendLine("");
  SignalModem(NodeEvent::kLoginFailed);
  WriteLocalLine(" * Emptying Buffer");
  ComDrainOutput();
  WriteLocalLine(" * Closing and Recycling");
  ComDrainOutput();
  HangUp();
  SaveNodeState();
  CloseLog();
  EndNode(0);
}

// Name, record and password of a caller who starts afresh. The caller's number is
// kept out of UserNumber until the password is given: a session ended at the
// password prompt (carrier loss, time, the sysop's keys) must not save the record of
// somebody the caller only named.
LoginCaller IdentifyCaller() {
  AskGraphics();
  ShowOpeningText();
  int failures = 0;
  for (;;) {
    NamedUserNumber = 0;
    LoginCaller caller = AskForName();
    CurrentUser.TimeLeft = 10;
    ReadCallerRecord(caller);
    if (!caller.created) NamedUserNumber = int16_t(caller.number);
    if (CurrentUser.SecLevel < NodeConfig.PasswordLevel) caller.password_free = true;
    if (caller.password_free || PasswordGiven()) return caller;
    WrongPassword(failures);
  }
}

[[noreturn]] void RefuseLowLevel() {
  SendLine("");
  SendLine("** Access Level too Low to Login **");
  SendLine("");
  ComDrainOutput();
  HangUp();
  LogLine("** Access Level too Low to Login **");
  CloseLog();
  DelayMs(1000);
  EndNode(0);
}

}  // namespace

void Login() {
  SetStartValues();
  // The resume file is read once per start of the node; it speaks for this login only.
  ResumeInfoRecord resume = ResumeInfo;
  ResumeInfo = ResumeInfoRecord{};
  bool sysop = SysopLogin && LocalSession;
  bool resumed = !sysop && resume.UserNumber != "0";

  LoginCaller caller;
  if (sysop || resumed) {
    caller.number = sysop ? 1 : int(ParseDecimal(resume.UserNumber));
    caller.password_free = true;
    ReadCallerRecord(caller);
  } else {
    caller = IdentifyCaller();
  }
  NamedUserNumber = 0;
  UserNumber = int16_t(caller.number);

  if (!SysopLogin) SendLine("");
  const UserRecord& u = CurrentUser;
  LogLine(kLogSeparator);
  LogLine(u.Name + " from " + u.From + " on at " + TimeStr() + " on " + DateStr());
  TimeUpAtLogin();
  if (u.LastCall == "no calls") LogLine("{*} New User {*}");
  if (u.SecLevel < NodeConfig.MinLogonLevel) RefuseLowLevel();
  RecordCall();

  if (resumed) {
    // The caller comes back to the prompt file and menu left; a resume file that names
    // none gives the node's own.
    LoadPrompts(resume.PromptFile.empty() ? "ZUN" + NodeSuffix + ".TXT" : resume.PromptFile);
    LoadMenu(resume.MenuFile.empty() ? "MENU" + NodeSuffix + ".DEF" : resume.MenuFile);
    CurrentUser.TimeLeft = int16_t(CurrentUser.TimeLeft - MinutesBetween(resume.LeftMinute, MinuteOfDay()));
    return;
  }
  RunLoginSteps();
}

}  // namespace zun
