// Menu code 20: the sysop's dialogue that creates (or, after confirmation, empties) a
// message base: M<n>.MES, M<n>.TXT, M<n>.USR, M<n>.LMR and, when missing, TEXT.<n>.
#include <algorithm>
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "pc/dosfs.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr long kDefaultUsers = 10000;
// UserNumber is 16-bit: records past 32767 could never be a caller's.
constexpr long kMaxUsers = 32768;
constexpr size_t kMaxBaseDigits = 9;

// The typed number as the base's files are named everywhere else: digits only, without
// leading zeros ("05" is base 5, whose files every other command looks for as M5.*).
// Empty when the text is not such a number.
std::string BaseNumberText(const std::string& typed) {
  if (typed.empty() || typed.find_first_not_of("0123456789") != std::string::npos) return "";
  std::string digits = typed.substr(std::min(typed.find_first_not_of('0'), typed.size() - 1));
  if (digits.size() > kMaxBaseDigits) return "";
  return digits;
}

// The number of LastRead records; 0 when the answer does not read as a count.
long UserCount(const std::string& typed) {
  if (typed.empty()) return kDefaultUsers;
  bool ok = false;
  long users = ParseDecimal(typed, &ok);
  if (!ok || users <= 0) return 0;
  return users > kMaxUsers ? kMaxUsers : users;
}

bool WriteBaseFiles(const std::string& text, const std::string& name, long users) {
  bool ok = CreateEmptyFile(BaseFileName(text, ".MES"));
  ok = CreateEmptyFile(BaseFileName(text, ".TXT")) && ok;
  ok = WriteTextLines(BaseFileName(text, ".USR"), {name}) && ok;
  std::string title = BaseTitleFile(text);
  if (!DosFileExists(title))
    ok = WriteTextLines(title, {"", name + " Message Base", std::string(33, '-')}) && ok;
  ok = ReplaceFile(BaseFileName(text, ".LMR"),
                   std::string(size_t(users) * kLastReadSize, '\0')) && ok;
  return ok;
}

}  // namespace

void CreateBase() {
  SendLine("");
  std::string text = BaseNumberText(InputLine(GetPrompt(kNewBaseNumberPrompt)));
  if (text.empty()) return;
  std::string name = InputLine(GetPrompt(kNewBaseNamePrompt));
  if (name.empty()) return;
  long users = UserCount(InputLine(GetPrompt(kNewBaseUsersPrompt)));
  if (users == 0) return;
  if (DosFileExists(BaseFileName(text, ".MES"))) {
    SendText("\r\n");
    SendText(GetPrompt(kBaseExistsPrompt) + "\r\n");
    std::string answer = InputLine(GetPrompt(kBaseOverwritePrompt));
    if (UpperStr(answer.substr(0, 1)) != "Y") return;
  }
  if (!WriteBaseFiles(text, name, users)) {
    SendLine("Message base " + text + " could not be written.");
    return;
  }
  SendText(GetPrompt(kBaseCreatedPrompt) + "\r\n");
}

}  // namespace zun
