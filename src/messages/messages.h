// What the message bases offer to the rest of the node.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "node/session.h"  // CurrentBaseName

namespace zun {

// ---- Writing messages -------------------------------------------------------------
// Menu code 43: the caller chooses between the full-screen editor and the line editor
// (kept in the caller's own settings; offered only where the board's settings say so).
void ChooseEditor();

// ---- Messages between nodes (with /MU) -------------------------------------------
// Menu code 34: a one-line message appended to D:\MESSAGE.<node> of the node typed.
void SendNodeMessage();
// Menu code 35: D:\MESSAGE.<node> replaced by a log-off request, discarding waiting
// messages; the caller there is thrown off at their next menu or read prompt.
void RemoteLogoff();
// At the menu and read prompts: with /MU, shows this node's message file and deletes
// it. A log-off request in it ends the session (ShowTextFile does that).
void CheckNodeMessages();

// ---- Message bases: selection, creation, conference list --------------------------
// Storage operations and the base state are in messages/message_base.h.

// Menu code 12: selects a base from the command's Argument or CommandLine or by asking
// (prompt 73); an Argument beginning with "&" also loads the menu file named by it.
// Refused or missing bases fall back to base 0. The menu is loaded by load_menu, the
// command loop's own LoadMenu.
void SelectBase(const std::string& argument, const std::string& command_line,
                void (*load_menu)(const std::string&));
// The read prompt's "C <base>": the same selection for the answer typed there, in its
// quiet form (no title screen, no pause), with no Argument.
void SelectBaseQuiet(const std::string& answer);
// Menu code 20: asks for a number, name and user count and creates the base's files.
void CreateBase();

// Session start: reads base 0's descriptor into the current base (number 0, name,
// PackOffset) and clears the anonymous-base flag.
void StartInBaseZero();

// The conference list of CNUMS.DAT (up to 100 bases), loaded once per session, and its
// cursor for the read prompt's round through the bases. Entries count from 1.
void LoadConferenceList();
bool HasConferenceList();     // false without CNUMS.DAT or with an empty one
int ConferenceCount();
int ConferenceBase(int entry);  // entry 1..count
// When reading starts in base `current`: the cursor goes to the entry after the last one
// listing `current` (entry 1 when none does or it is the last), the start mark to that
// entry (0 when unlisted).
void StartConferenceRound(int32_t current);
// The round is over (no list, or the cursor is back at the start mark): "Quit".
bool ConferenceRoundOver();
// The base number of the cursor's entry, offered as "C <n>".
int ConferenceCursorBase();
// Moves the cursor to the next entry (after the last back to 1) and returns the base
// it left, for the "C <n>" answer taken at the end of a base.
int NextConference();

// ---- Reading and the new-mail summary ---------------------------------------------
// Menu code 11: the read prompt on the current base, from the caller's LastRead on;
// forward, backward, scans for the caller's own mail, reply chains, kills, header
// edits, and the round through the conference list. Writes LastRead back on leaving.
void ReadMessages();
// The new-mail summary of base b (login, base changes, the script's CM): messages after
// the caller's LastRead, those to and from the caller, and the count the caller may
// read. FrontEndMode: no progress marks and no interruption.
void MailSummary(int32_t base);
// The new-mail scan of every base the caller may enter (menu code 44, login step M).
void ScanAllBasesForMail();
// The bases a caller may go through: base 0 and the conference list's, each once, in
// that order (whether the caller may enter one is BaseOpenToCaller's to say).
std::vector<int32_t> CallerBaseNumbers();
// Lower case with each word's first letter upper case: NEW YORK CITY -> New York City.
std::string ProperName(const std::string& name);

// ---- Entering messages and replies ------------------------------------------------
// Menu code 10: a new message in the current base, from the addressee question through
// the line editor to the save (with "/P" printed, with "CC: " lines copied).
void EnterMessage();
// The read prompt's R, RE and RR (the answer upper-cased): a reply to the message in
// memory, quoted on request; RR keeps its addressee. With no message shown since
// reading began it is a new message. The base is open again on return.
void ReplyMessage(const std::string& answer);
// The read prompt's S: a new message, from a caller at or above SendLevel. The base is
// open again on return.
void SendFromReadPrompt();

}  // namespace zun
