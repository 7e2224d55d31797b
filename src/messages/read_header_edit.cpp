// E at the read prompt: the author (or the sysop) changes the addressee, subject or
// privacy of the message in memory, typing the new text under a ruler of 40 columns.
#include <string>

#include "messages/message_base.h"
#include "messages/read_loop.h"
#include "messages/read_prompt.h"
#include "node/node.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// The ruler marks the 40 columns the answer to "Enter new information: " may fill.
const char* const kRuler = "                      (----------------------------------------)";

bool MayEdit() {
  if (!CurrentMessageInMemory() || CurrentHeader.Status == kStatusKilled) return false;
  return CurrentHeader.From == CurrentUser.Name || CurrentUser.SecLevel >= NodeConfig.SysopLevel;
}

bool IsPartOfTsp(const std::string& answer) {
  return !answer.empty() && std::string("TSP").find(answer) != std::string::npos;
}

// Cleaned after upper-casing: an upper-cased colour code (ESC [ ... M) deletes lines.
void ApplyEdit(const std::string& fields, const std::string& text) {
  if (fields.find('T') != std::string::npos)
    CurrentHeader.To = Cut(CleanCallerText(UpperStr(text)), kHeaderNameWidth);
  if (fields.find('S') != std::string::npos) CurrentHeader.Subject = Cut(CleanCallerText(text), kHeaderNameWidth);
  if (fields.find('P') != std::string::npos)
    CurrentHeader.Status = !text.empty() && text[0] == 'Y' ? kStatusPrivate : kStatusPublic;
}

}  // namespace

bool EditHeader(std::string& answer) {
  if (!MayEdit()) {
    SendText(GetPrompt(kHeaderEditRefusedPrompt) + "\r\n");
    ReadLoop.StepOn = true;
    return false;
  }
  SendText(GetPrompt(kWhichFieldsPrompt) + " ");
  std::string fields = UpperStr(InputLine(""));
  if (!IsPartOfTsp(fields)) {
    answer = fields;
    return true;
  }
  SendLine("");
  SendLine(kRuler);
  std::string text = InputLine("Enter new information:");
  ApplyEdit(fields, text);
  SendText(GetPrompt(kHeaderChangedPrompt) + "\r\n");
  SendLine("");
  RewriteHeader(ReadPrompt.Current);
  ReadPrompt.Hidden = !CallerMayRead();
  return false;
}

}  // namespace zun
