// The line editor: numbered lines typed with word wrap, and the editor prompt with its
// keys Q, L, C, U, E, A and S.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

void SendEditorTitle() {
  SendLine("");
  SendText(GetPrompt(kTitleColourPrompt) + GetPrompt(kEditorTitlePrompt) + "\r\n");
  SendText(GetPrompt(kRuleColourPrompt) + GetPrompt(kEditorRulePrompt) + "\r\n");
}

// The number right-aligned in three columns.
std::string LineNumber(int n) {
  std::string number = std::to_string(n);
  return number.size() < 3 ? Blanks(int(3 - number.size())) + number : number;
}

// C: the last line typed is opened again with its text in place.
void ContinueTyping() {
  Entry.StartLine = Entry.LineCount > 0 ? Entry.LineCount : 1;
  WrapCarry = Entry.LineCount > 0 ? MessageLines[size_t(Entry.StartLine)] : "";
  SendEditorTitle();
  TypeLines();
}

}  // namespace

void AbortEntry() {
  LogLine("Message entry aborted");
  if (!Entry.Replying) return;
  OpenBase(CurrentBaseNumber);
  SendLine("");
}

bool AppendEntryLine(const std::string& text) {
  if (Entry.LineCount >= kMessageLineCount) return false;
  ++Entry.LineCount;
  MessageLines[size_t(Entry.LineCount)] = Cut(text, kMessageLineWidth);
  return true;
}

void SayBufferFull() {
  SendLine("That was line " + std::to_string(kMessageLineCount) + ", the last one a message can hold.");
}

void TypeLines() {
  if (Entry.StartLine > kTypedLineLimit) {
    SendText(GetPrompt(kLinesFullPrompt) + "\r\n");
  } else {
    for (int n = Entry.StartLine; n <= kTypedLineLimit; ++n) {
      SendText(GetPrompt(kNumberColourPrompt) + LineNumber(n) + ": " +
               GetPrompt(kLineColourPrompt) + WrapCarry);
      WordWrap = true;
      std::string typed = InputLine("");
      MessageLines[size_t(n)] = Cut(typed, kMessageLineWidth);
      if (typed.empty()) {
        Entry.LineCount = n - 1;
        break;
      }
      Entry.LineCount = n;
      if (n == kTypedLineLimit) SendText(GetPrompt(kLinesFullPrompt) + "\r\n");
    }
    // A word carried off the last line has no line to go to; it must not begin the
    // answer at the editor prompt.
    WrapCarry.clear();
  }
  SendLine("");
}

void RunLineEditor() {
  CurrentHeader.Received = 0;
  Entry.StartLine = 1;
  WrapCarry.clear();
  SendEditorTitle();
  TypeLines();
  for (;;) {
    std::string answer = InputLine(GetPrompt(kEditorPrompt));
    char key = answer.empty() ? 0 : UpperStr(answer.substr(0, 1))[0];
    switch (key) {
      case 'Q': QuoteLines(); break;
      case 'L': ListLines(); break;
      case 'C': ContinueTyping(); break;
      case 'E': EditLine(); break;
      case 'A': AbortEntry(); return;
      case 'S':
        if (SaveMessage()) return;
        break;
      case 'U': UploadLines(); break;
      default: break;  // asked again
    }
  }
}

}  // namespace zun
