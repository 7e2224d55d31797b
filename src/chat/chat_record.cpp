// Alt-R in the chat: the chat lines recorded into a text file the sysop names,
// framed by the record's opening and closing lines.
#include <cstdio>
#include <string>

#include "chat/chat_internal.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kRecordNameMax = 13;

void WriteRecordLine(ChatState& chat, const std::string& text) {
  std::string bytes = text + "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), chat.record);
  // Each line reaches the disk at once: a lost carrier ends the node mid-chat.
  std::fflush(chat.record);
}

// The closing lines (77 dashes around the closing text), the file closed.
void CloseRecord(ChatState& chat, const std::string& closing) {
  std::string dashes(77, '-');
  for (const std::string& text : {std::string(), dashes, closing, dashes}) WriteRecordLine(chat, text);
  chat.record.Close();
  chat.recording = false;
}

void StartRecording(ChatState& chat) {
  if (CursorCol() != 1) WriteLocal("\r\n");
  ForgetTypist(chat);
  SendChatNotice("SYSOP: Filename to hold chat? ");
  std::string answer = ReadSysopAnswer();
  SendLine("");
  if (answer.empty()) {
    SendChatNotice("SYSOP: Record Aborted");
    return;
  }
  std::string name = Cut(answer, kRecordNameMax);
  chat.record = DosOpen(name, "ab");
  if (!chat.record) {
    SendChatNotice("SYSOP: Cannot open " + name + " for the record.\r\n");
    return;
  }
  SendChatNotice("SYSOP: Recording...\r\n");
  std::string dashes(78, '-');
  std::string opening = "Chatting with " + CurrentUser.Name + " on " + DateStr() + " at " + TimeStr() + ".";
  for (const std::string& text : {std::string(), dashes, std::string("ZUN Chat Record"), opening, dashes, std::string()})
    WriteRecordLine(chat, text);
  chat.recording = true;
  chat.line.clear();
}

void StopRecording(ChatState& chat) {
  StartNoticeLine();
  SendChatNotice("SYSOP: Record mode disengaged.");
  ForgetTypist(chat);
  CloseRecord(chat, "Record off at " + TimeStr() + " on " + DateStr() + ".");
  // The notice stays until the sysop presses a key, which the chat then takes as its
  // next key.
  while (!KeyPressed()) {
    CheckCarrier();
    IdleWait(MsToNextSecond());
  }
}

}  // namespace

void ToggleChatRecording(ChatState& chat) {
  if (chat.recording)
    StopRecording(chat);
  else
    StartRecording(chat);
  SetCursorPosition(CursorRow(), 1);
}

void RecordChatLine(ChatState& chat, const std::string& text) {
  if (chat.recording) WriteRecordLine(chat, text);
}

void EndChatRecording(ChatState& chat) {
  CloseRecord(chat, "Chat mode disengaged at " + TimeStr() + " on " + DateStr() + ".");
}

}  // namespace zun
