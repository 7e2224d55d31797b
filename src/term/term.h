// What the terminal subsystem offers: everything shown to the caller and the sysop,
// the prompt table and text files, line input with the sysop's keys, and the
// supervision of time, inactivity and carrier that output and input run as they go.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "node/session.h"

namespace zun {

// The local screen: the session window's rows 1 to 23, then the two status lines.
constexpr int kLastSessionRow = 23;
constexpr int kStatusRow = 24;  // the caller's name, place and computer; the toggles
constexpr int kInfoRow = 25;    // phone, age, level, uploads and downloads

// ---- Output to caller and console ----------------------------------------------
// Shows the text (at most 255 characters) to the caller and on the local screen,
// expanding macro codes (9Fh 9Fh + code), sending ANSI text through the CON device and
// keeping the two status lines intact; then the carrier and, for macro or ANSI text,
// the time checks.
void SendText(const std::string& text);
// Each macro code (9Fh 9Fh + code) replaced by its value from the current caller, as
// SendText shows a text (at most 255 characters); also for texts that leave the board
// in an offline packet.
std::string ExpandMacros(const std::string& text);
// SendText for a short plain text (no macro or escape codes) sent very often, as the
// scan's turning marks are: to the caller through the serial driver's block path.
void SendPlainText(const std::string& text);
// SendText of the text cut to 80 characters, with (SendLine) or without (SendShort) CR LF.
void SendLine(const std::string& text);
void SendShort(const std::string& text);
// The text on the local screen only, through the session window's channel (opened
// again when it was closed), not to the caller.
void WriteLocal(const std::string& text);
// The text (cut to 80) at the position in the attribute, without disturbing the
// session window: straight into video memory, or through the console channel when the
// second command-line parameter is "CON".
void WriteAt(int row, int col, const std::string& text, uint8_t attr);
// Row 24: the text cut and padded to 60, then the indicators Prnt, Kybd, Beep, Avail.
void ShowStatusLine(const std::string& text);
void RedrawStatusLine();
// Flips one of the toggles row 24 shows (printer, keyboard lock, alarm, available) and
// redraws the row.
void FlipStatusToggle(bool& toggle);
// Row 25: the text padded with blanks. The colour argument has no effect.
void ShowInfoLine(const std::string& text, uint8_t colour = 0);
// Rows 24 and 25 rebuilt from the current caller; "User logging in..." when none.
void RefreshStatusLines();
// After output that may have reached row 24 or 25: the session window scrolled clear of
// the status lines, the cursor put on row 23, column 1, and both lines rewritten.
void ProtectStatusLines();
// The caller's age for the sysop's status row: two-digit years apart, 0-99 (a caller
// born in 1990 is 36 in 2026, not -64).
int CallerAge(const std::string& birth_date);
// As RefreshStatusLines, but row 24 begins with NodeNumber (after a level change).
void RefreshStatusLinesWithNumber();
// Hours x 60 + minutes (DateStr and TimeStr are the node's, node/session.h).
int MinuteOfDay();
// True when the file (its name cut to 20 characters) can be opened.
bool FileExists(const std::string& name);
// Output or input happened: the inactivity watch starts over.
void MarkActivity();
// The text cursor as an underline, or hidden.
void ShowCursor();
void HideCursor();
// A real number with no decimals and no leading blanks.
std::string NumberText(double value);

// ---- Prompts and text files ------------------------------------------------------
// Prompts 1-150: the message header labels, transfer lines and chat colours use
// numbers above 120, so the table holds every number the node asks for.
constexpr int kPromptCount = 150;
// Entry k is prompt k (index 0 unused).
extern std::array<std::string, kPromptCount + 1> PromptTable;
extern std::string PromptFileName;  // the loaded prompt file, at most 12 characters
// Lines ShowTextFile swallows before showing; reset by every node cycle.
extern uint8_t SkipLines;

void LoadPrompts(const std::string& name);
std::string GetPrompt(int number);
void ShowTextFile(const std::string& name);
void TypeTextFile(const std::string& path);
void PauseForKey();
// The more-prompt between pages of a message or a back-viewed file: prompt 2, a key
// from either side under the carrier check (whatever else waits is thrown away), the
// prompt blanked. "?" adds prompt 3 and goes on, S or s stops, N or n goes on without
// further prompts.
enum class MoreAnswer { kGoOn, kStop, kNonStop };
MoreAnswer AskMore();
// A key waiting at the console or from the caller is taken; false when none waits.
bool TakeWaitingKey();

// ---- Line input ------------------------------------------------------------------
extern bool EchoInput;     // typed characters are echoed (off for passwords)
extern bool AtMenuPrompt;  // the final Enter is not echoed
extern bool WordWrap;      // wrap at 74 (message editor); cleared by every InputLine
// Where message lines wrap, in the line editor and the full-screen editor alike.
constexpr size_t kWordWrapColumn = 74;
extern std::string WrapCarry;  // the word carried to the next line by word wrap
// Reads one line from the caller and the local keyboard together, with the sysop's
// function keys active. Returns the line without the final CR.
std::string InputLine(const std::string& prompt);

// ---- Supervision -----------------------------------------------------------------
// Once per clock minute: forced-off events, inactivity, the caller's minutes.
void CheckTimeLeft();
// Returns true when the carrier is there or the session is local; otherwise ends the node.
bool CheckCarrier();
// Drops the line (all modem-control outputs low) and closes the port, unless local.
void HangUp();
// The end of a call whose save the disk refused (full or read-only): the caller is told
// what was not kept ("Your answers"), the line dropped, the caller's record and the log
// saved as far as they can be, and the node ends as a write fault (exit code 101), which
// the runner waits out before starting it again.
[[noreturn]] void EndCallOnWriteFault(const std::string& not_kept);

}  // namespace zun
