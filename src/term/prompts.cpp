// The prompt table: the numbered lines of the sysop's prompt file, each a short text or
// (beginning F0h F1h) the name of a file that is played when the prompt is asked for.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {

std::array<std::string, kPromptCount + 1> PromptTable;
std::string PromptFileName;

namespace {

constexpr size_t kMaxPromptText = 80;
constexpr size_t kMaxPromptFileName = 12;
// What GetPrompt gives for a prompt whose file it played: SendText shows it as nothing.
const std::string kPlayedPrompt = "\xF0";

bool NamesFile(const std::string& entry) {
  return entry.size() >= 2 && static_cast<unsigned char>(entry[0]) == 0xF0 &&
         static_cast<unsigned char>(entry[1]) == 0xF1;
}

[[noreturn]] void EndForLostCarrier() {
  WriteLocal("\r\n\r\n* Carrier Dropped\r\n");
  SaveNodeState();
  if (UserNumber != 0) SaveUser();
  FlushLog();
  HangUp();
  EndNode(0);
}

void PlayPromptFile(const std::string& name) {
  DosTextReader reader;
  if (!OpenText(reader, name)) return;  // shows nothing
  std::string line;
  while (ReadTextLine(reader, line)) {
    line += "\r\n";
    for (char ch : line) {
      if (!LocalSession) ComPutChar(static_cast<uint8_t>(ch));
      WriteLocal(std::string(1, ch));
      if (!LocalSession && !ComCarrier()) {
        CloseText(reader);
        EndForLostCarrier();
      }
    }
    CheckTimeLeft();
  }
  CloseText(reader);
}

}  // namespace

void LoadPrompts(const std::string& requested) {
  std::string name = requested;
  if (name.empty() || name[0] == ' ' || name[0] == 'N' || name[0] == '|')
    name = "ZUN" + NodeSuffix + ".TXT";
  if (!FileExists(name)) {
    WriteLocal("% Error : " + name + " file missing.\r\n");
    FlushLog();
    EndNode(0);
  }
  for (std::string& entry : PromptTable) entry.clear();
  PromptFileName = Cut(name, kMaxPromptFileName);

  DosTextReader reader;
  if (!OpenText(reader, name)) RuntimeError(kRuntimeErrorFileNotFound);
  std::string line;
  for (int k = 1; k <= kPromptCount && ReadTextLine(reader, line); ++k)
    PromptTable[k] = Cut(line, kMaxPromptText);
  CloseText(reader);
}

std::string GetPrompt(int number) {
  MarkActivity();
  // Numbers outside the table name no prompt: an empty text.
  if (number < 1 || number > kPromptCount) return "";
  const std::string& entry = PromptTable[number];
  if (!NamesFile(entry)) return entry;
  PlayPromptFile(entry.substr(2));
  return kPlayedPrompt;
}

}  // namespace zun
