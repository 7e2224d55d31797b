// Shared by the files of the chat subsystem; not part of its contract.
#pragma once
#include <cstdio>
#include <string>

#include "pc/dos_file.h"
#include "term/prompt_numbers.h"

namespace zun {

// One run of SysopChat.
struct ChatState {
  std::string line;  // the shared screen line so far, without the CR that ends it
  bool caller_typed_last = false;
  bool sysop_typed_last = false;
  bool recording = false;
  DosFile record;  // the record file while recording
};

// True when the minute of the day lies strictly after start and strictly before end
// (both "HH:MM", read by hour and minute); a range across midnight holds no minute.
bool WithinStrictHours(int minute_of_day, const std::string& start, const std::string& end);

// The caller and the local screen by the usual output path: prompt 144 and the text.
void SendChatNotice(const std::string& text);
// One empty line, two when the local cursor is not at column 1: a notice then starts
// on a line of its own.
void StartNoticeLine();
// Forgets who typed last, so both sides' next text gets its colour prompt again.
void ForgetTypist(ChatState& chat);
// A name typed by the sysop at the console for Alt-T and Alt-R.
std::string ReadSysopAnswer();

// Alt-T: asks for a file and shows it to both sides.
void ShowChatFile(ChatState& chat);
// Alt-R: starts or stops recording the chat lines.
void ToggleChatRecording(ChatState& chat);
// A finished chat line into the record file while recording.
void RecordChatLine(ChatState& chat, const std::string& text);
// The chat ends while recording: the closing lines, the file closed.
void EndChatRecording(ChatState& chat);

}  // namespace zun
