// SendText and its two line forms: everything shown goes to the caller and, mirrored,
// to the local screen.
#include <string>

#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/crt.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr char kMacroByte = '\x9f';
constexpr char kEsc = '\x1b';
// A prompt whose file GetPrompt has already played begins with this byte.
constexpr unsigned char kPlayedPrompt = 0xF0;
constexpr size_t kMaxLineText = 80;
constexpr size_t kMaxSendText = 255;

bool BeginsWithPlayedMark(const std::string& text) {
  return !text.empty() && static_cast<unsigned char>(text[0]) == kPlayedPrompt;
}

}  // namespace

void SendText(const std::string& input) {
  MarkActivity();
  std::string text = Cut(input, kMaxSendText);

  if (text.find(kMacroByte) == std::string::npos && text.find(kEsc) == std::string::npos) {
    if (BeginsWithPlayedMark(text)) text.clear();
    if (!LocalSession) ComSendString(text);
    WriteLocal(text);
    if (!LocalSession) CheckCarrier();
    return;
  }

  text = ExpandMacros(text);
  bool through_con = text.find(kEsc) != std::string::npos;
  if (BeginsWithPlayedMark(text)) text.clear();
  if (!LocalSession) ComSendString(text);
  if (through_con) {
    // The CON device, where an ANSI driver draws the escape sequences.
    if (!DosConsoleWrite(text)) {
      ConsoleOutputOpen();
      ConsoleOutputWrite(text);
    }
  } else {
    WriteLocal(text);
  }
  ProtectStatusLines();
  CheckTimeLeft();
  CheckCarrier();
}

void SendPlainText(const std::string& text) {
  MarkActivity();
  if (!LocalSession) ComSendBlock(text);
  WriteLocal(text);
  if (!LocalSession) CheckCarrier();
}

void SendLine(const std::string& text) { SendText(Cut(text, kMaxLineText) + "\r\n"); }

void SendShort(const std::string& text) { SendText(Cut(text, kMaxLineText)); }

}  // namespace zun
