// Shared by the files of message entry (the header dialogue, the line editor, the save
// with its carbon copies and printing); not part of the messages subsystem's contract.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zun {

// The most lines typing may reach; quoting (and uploading) may go on behind it up to
// the end of the line buffer, which is below the 255 a stored count can hold.
constexpr int kTypedLineLimit = 100;
// The quote buffer's lines before the answered message's text: number and date,
// addressee, author, subject, a blank.
constexpr size_t kQuoteHeaderLines = 5;

// One entry's state, from the command to the save or the abort.
struct EntryState {
  // Entered from the read prompt (R, RE, RR, S): the read prompt gets the base back.
  bool Replying = false;
  int LineCount = 0;  // message lines 1..LineCount are written
  int StartLine = 1;  // the first line of the next typing pass
  // The answered message as the caller saw it: its four header lines, a blank and its
  // text, quote lines 1.. (five empty ones when no message is answered). Kept apart
  // from the message lines, so that quoting behind line 100 never overwrites the lines
  // still to be quoted.
  std::vector<std::string> QuoteLines;
  std::string QuotePrefix;  // the author's initials and a vertical line
};
extern EntryState Entry;

// A fresh entry: no lines, no quote buffer.
void ResetEntry(bool replying);

// A new message: the buffer cleared, the date and time taken and shown,
// then the whole dialogue.
void StartNewMessage();
// The new-message dialogue from the addressee question to the subject.
// False when the subject was left empty: the entry is dropped.
bool AskHeaderFields();
// The addressee question with the Users.Idx search and the SYSOP alias.
void AskAddressee();
// The privacy question; false when the message was refused (to ALL and private in a
// private-only base) and the dialogue goes back to the addressee question.
bool AskPrivacy();
// The privacy question and the header dialogue in turn until both are settled, then the
// line editor with its save or abort. ask_header_first: start at the addressee question
// (a new message); otherwise at the privacy question (a reply, its header built).
void RunEntryDialogue(bool ask_header_first);

// The editor the caller writes with: the full-screen one (chosen, offered, ANSI) or
// the line editor.
void RunMessageEditor();
// True when the caller writes with the full-screen editor.
bool ScreenEditorChosen();
// The full-screen editor, from start_lines (a draft taken back) or empty, until the
// save or the abort; true when the message was saved.
bool RunScreenEditor(const std::vector<std::string>& start_lines);
// The unfinished message of the caller: kept (at the program's exit while editing),
// thrown away, and offered at the start of a new message in its base (true when it was
// taken back and edited to its end).
void KeepDraft(const std::vector<std::string>& lines);
void ForgetDraft();
bool OfferDraft();
// The line editor: typing passes and the editor prompt, until the save or the abort.
void RunLineEditor();
// Editor key A (and the full-screen editor's abort): logged, the base given back.
void AbortEntry();
// Typing from Entry.StartLine on, until an empty line or the buffer is full.
void TypeLines();
// Adds a line behind the message; false (nothing added) when the buffer is full.
bool AppendEntryLine(const std::string& text);
// Tells the caller that quoted or uploaded lines reached the buffer's end. Prompt 64
// speaks of line 100, where typing stops; these lines go on to the store's limit.
void SayBufferFull();
// Editor keys Q, L and E.
void QuoteLines();
void ListLines();
void EditLine();
// Editor key U: the message text uploaded through the transfer protocols.
void UploadLines();
// Shows numbered lines as the editor lists them, with the more-prompts of a message.
void ShowNumberedLines(const std::vector<std::string>& lines);

// Saves the message (and its carbon copies); false when the base could not be written,
// the caller has been told and the text is still in the editor.
bool SaveMessage();
// Saves a copy for each "CC: " line's addressee other than the message's own; returns
// the number of the last message written (last_number, the message's own, when no copy
// was). A copy that cannot be written is logged and left out.
int32_t SaveCarbonCopies(int32_t last_number);
// With "/P": the message on the printer.
bool PrintingMessages();
void PrintMessage();

}  // namespace zun
