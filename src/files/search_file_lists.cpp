// Menu code 33: a text looked for in one file list or in all of them.
#include <string>

#include "files/files_internal.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr const char* kAllAreas = "1000";
constexpr int kLastArea = 999;
constexpr uint16_t kLinesBeforePause = 21;

// One more line shown; a pause once a screenful has gone by.
void CountLine(uint16_t& counter) {
  ++counter;
  if (counter > kLinesBeforePause) {
    PauseForKey();
    counter = 0;
  }
}

// The area answer as a number; 0 when it is none (which ends the command) or does not
// fit the 16-bit number the list names are made of.
int AreaNumber(const std::string& answer) {
  bool ok = false;
  long number = ParseDecimal(answer, &ok);
  if (!ok || number < -32768 || number > 32767) return 0;
  return int(number);
}

}  // namespace

SearchResult SearchOneList(int area, const std::string& text, uint16_t& counter) {
  std::string n = std::to_string(area);
  DosTextReader reader;
  if (!OpenText(reader, TextPath("FILE." + n))) return SearchResult::kNoFile;
  if (CurrentUser.SecLevel < ReadListLevel(reader)) {
    CloseText(reader);
    return SearchResult::kNoAccess;
  }
  SendText(GetPrompt(kAreaHeaderPrompt) + n + "...\r\n");
  CountLine(counter);
  std::string wanted = UpperStr(text);
  std::string line, upper;
  while (ReadTextLine(reader, line)) {
    // Upper-cased as UpperStr does, into one buffer for every line of the list.
    upper.assign(line);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (upper.find(wanted) == std::string::npos) continue;
    SendText(GetPrompt(kFoundLinePrompt) + line + "\r\n");
    CountLine(counter);
  }
  CloseText(reader);
  return SearchResult::kOk;
}

void SearchFileLists() {
  SendLine("");
  std::string text = InputLine(GetPrompt(kSearchForPrompt));
  if (text.empty()) return;
  std::string answer = InputLine(GetPrompt(kWhichAreaPrompt));
  while (answer == "?") {
    ShowTextFile("FILE.MEN");
    answer = InputLine(GetPrompt(kWhichAreaPrompt));
  }
  if (UpperStr(answer) == "A") answer = kAllAreas;
  SendLine("");
  int area = AreaNumber(answer);
  if (area == 0) return;

  uint16_t counter = 1;
  if (answer != kAllAreas) {
    switch (SearchOneList(area, text, counter)) {
      case SearchResult::kNoFile: SendLine(GetPrompt(kNoSuchAreaPrompt)); break;
      case SearchResult::kNoAccess: SendLine(GetPrompt(kSearchNoAccessPrompt)); break;
      case SearchResult::kOk: break;
    }
    return;
  }
  for (int n = 1; n <= kLastArea; ++n) {
    if (SearchOneList(n, text, counter) == SearchResult::kNoFile) {
      PauseForKey();
      return;
    }
  }
}

}  // namespace zun
