// What the chat subsystem offers: the caller's page to the sysop (menu code 13) and
// the sysop chat, one shared line that both sides type into and both screens show,
// which the sysop can record to a file, use to show a file, or leave with ESC.
#pragma once
#include <string>

namespace zun {

// Menu code 13. Refuses when the sysop is unavailable or outside the paging hours,
// asks the caller to confirm, then rings at the console until the sysop answers, the
// caller types, or the page cycles run out. True when a chat took place (the command
// loop then goes on at its node status step, else at its menu screen).
bool PageSysop();

// The chat itself, until the sysop presses ESC (a lost carrier or the end of the
// caller's time ends the node from inside). Run by PageSysop and by F10 in InputLine.
void SysopChat();

// The chat's output of everything typed: to the caller and through CON to the local
// screen, keeping the status lines clear, then the time and carrier checks.
void ChatPut(const std::string& text);

// Set when a chat ends: the command loop's next command not found gets no
// unknown-command message. The page command clears it after its chat.
void SetChatEndedMarker(bool set);
// True while the marker is set; clears it.
bool TakeChatEndedMarker();

}  // namespace zun
