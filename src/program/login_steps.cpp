// The sysop's login sequence: up to 20 steps, each a letter and a condition letter.
#include <string>
#include <utility>

#include "messages/messages.h"
#include "node/node.h"
#include "program/login.h"
#include "program/login_steps.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/login_internal.h"
#include "users/login_rules.h"
#include "users/users.h"

namespace zun {

namespace {

std::string HelpLevelText() { return CurrentUser.HelpLev == 3 ? "Novice" : "Expert"; }

// I: a message the sysop left for this caller, kept under \UTEXT on the current drive.
void PerCallerMessage() {
  std::string number = std::to_string(UserNumber);
  WriteLocalLine("Unumber: " + number + "|");
  ShowTextFile("\\UTEXT\\" + number + ".MES");
}

void RunStep(char step) {
  switch (step) {
    case 'F': LevelFileStep(); break;
    case 'A': SendLine(""); break;
    case 'B': PauseForKey(); break;
    case 'C': WelcomeSection("Welc.1"); break;
    case 'D': WelcomeSection("Welc.2"); break;
    case 'E': WelcomeSection("Welc.3"); break;
    case 'G': MailSection(); break;
    case 'M': ScanAllBasesForMail(); break;
    case 'H': StatusSection(); break;
    case 'I': PerCallerMessage(); break;
    case 'S': SkipLines = 1; break;
    default: break;
  }
}

}  // namespace

void WelcomeSection(const std::string& file) {
  if (FrontEndMode) SendLine("WELCOME WELCOME WELCOME");
  ShowTextFile(file);
  if (FrontEndMode) SendLine("END END END");
}

void StatusSection() {
  const UserRecord& u = CurrentUser;
  if (FrontEndMode) {
    SendLine("STATUS STATUS STATUS");
    for (const std::string& value :
         {u.Name, u.From, u.FirstCall, u.LastCall, std::to_string(u.Calls), std::to_string(u.SecLevel),
          std::to_string(u.Uploads), std::to_string(u.Downloads), NumberText(u.UploadKB),
          NumberText(u.DownloadKB), HelpLevelText(), u.LstDLchk})
      SendLine(value);
    SendLine("END END END");
    return;
  }
  const std::pair<int, std::string> lines[] = {
      {5, u.FirstCall},
      {6, u.LastCall},
      {7, std::to_string(u.Calls)},
      {8, std::to_string(u.SecLevel)},
      {9, std::to_string(u.Uploads)},
      {10, std::to_string(u.Downloads)},
      {11, NumberText(u.UploadKB)},
      {12, NumberText(u.DownloadKB)},
      {13, HelpLevelText()},
      {14, u.LstDLchk},
  };
  for (const auto& [prompt, value] : lines) SendText(GetPrompt(prompt) + " " + value + "\r\n");
}

void MailSection() {
  CurrentUser.CurrentBase.assign(1, 'A');
  if (FrontEndMode) SendLine("MAIL MAIL MAIL");
  RunLoginMailSummary();
  if (FrontEndMode) SendLine("END END END");
}

void RunLoginSteps() {
  for (size_t k = 0; k < NodeConfig.LoginStep.size(); ++k) {
    char step = FirstUpper(NodeConfig.LoginStep[k]);
    char when = FirstUpper(NodeConfig.LoginStepWhen[k]);
    if (step != 0 && LoginStepRuns(step, when, IsToday(CurrentUser.LastCall), CurrentUser.HelpLev == 3))
      RunStep(step);
  }
}

}  // namespace zun
