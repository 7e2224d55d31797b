// Registration of a caller whose name is not in Users.Idx.
#include <string>

#include "node/node.h"
#include "program/login.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/login_internal.h"
#include "users/registration_questions.h"
#include "users/users.h"

namespace zun {

namespace {

[[noreturn]] void RefuseClosedBoard() {
  LogLine("{*} New User Attempted Access - Logged Off - Closed BBS {*}");
  SaveNodeState();
  ShowTextFile("CLOSED.TXT");
  ComDrainOutput();
  HangUp();
  CloseLog();
  ComDrainOutput();
  EndNode(4);
}

void AgreeToRules() {
  ShowTextFile("TEXT.002");
  SendLine("");
  InputLine(GetPrompt(kRulesReadPrompt));
  SendLine("");
  SendLine(GetPrompt(kAgreeFirstPrompt));
  SendLine(GetPrompt(kAgreeSecondPrompt));
  if (UpperStr(InputLine(">")) == "AGREE") return;
  LogLine("{*} User did not agree with new user file {*}");
  SendLine("");
  SendLine("");
  SendLine(GetPrompt(kDisagreedPrompt));
  ComDrainOutput();
  ComDrainOutput();
  HangUp();
  SaveNodeState();
  CloseLog();
  EndNode(0);
}

// The fields the caller was not asked for; they replace whatever the sysop's
// questionnaire or script set in them.
void FillNewRecord() {
  UserRecord& u = CurrentUser;
  u.FirstCall = DateStr();
  u.LastCall = "no calls";
  u.SecLevel = NodeConfig.NewUserLevel;
  u.Calls = 0;
  u.Lockout = 0;
  u.Uploads = 0;
  u.Downloads = 0;
  u.DownloadKB = 0;
  u.UploadKB = 0;
  u.ReservedWord = 0;
  u.CurrentBase = "AN";
  u.HelpLev = 3;
  u.TimeLeft = 20;
  u.LstDLchk = "00-00-00";
  u.Option1 = "1";
}

// Nothing was written; the caller is told, the sysop finds the reason in the log.
[[noreturn]] void RefuseSaving(const std::string& reason) {
  LogLine("{*} New user not saved: " + reason + " {*}");
  SendLine("");
  SendLine("");
  SendLine("Sorry, no new users can be registered now. Please tell the sysop.");
  SendLine("");
  DrainUnlessLocal();
  HangUp();
  SaveNodeState();
  CloseLog();
  EndNode(0);
}

// Number, record and index line under the registration lock, so two nodes registering
// at the same moment never share a number.
void SaveNewRecord() {
  LockUserIndex();
  int number = NextUserNumber();
  if (!UserNumberFits(number)) {
    UnlockUserIndex();
    RefuseSaving("user file full at record " + std::to_string(kMaxUserNumber));
  }
  if (!WriteNewUser(number, CurrentUser)) {
    UnlockUserIndex();
    RefuseSaving("record " + std::to_string(number) + " not written to ZUN.USR");
  }
  if (!AddIndexLine(number, CurrentUser.Name)) {
    // No record without its index line: the new record goes again.
    CutUserFile(number - 1);
    UnlockUserIndex();
    RefuseSaving("index line of record " + std::to_string(number) + " not written");
  }
  UnlockUserIndex();
  UserNumber = int16_t(number);
}

}  // namespace

void SignUpNewUser() {
  // A new record starts empty, so no field (nor the reserved bytes) carries over from
  // a record read earlier in this login; only the graphics choice stays in force.
  char terminal = TerminalType();
  CurrentUser = UserRecord{};
  CurrentUser.Option2 = std::string(1, terminal) + "-";
  CurrentUser.TimeLeft = 15;
  if (!NodeConfig.NewUsersAllowed) RefuseClosedBoard();
  AgreeToRules();
  ShowTextFile("TEXT.004");
  AskNewUserQuestions();
  RunNewUserQuestionnaireAndScript();
  SendLine("");
  SendShort("Saving...");
  FillNewRecord();
  SaveNewRecord();
  SendText("\b\b\b\b\b\b\b\baved.      ");
}

}  // namespace zun
