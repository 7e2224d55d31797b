// Shared by the files of line input and the minute check; not part of the
// subsystem's contract.
#pragma once
#include <cstddef>
#include <string>

#include "term/term.h"

namespace zun {

constexpr size_t kInputLineMax = 80;  // a line never grows beyond this
constexpr size_t kWrapLength = kWordWrapColumn;  // WordWrap ends a line of this length

// The line being typed. It keeps the last line after InputLine has returned, which is
// what the minute check compares with its idle snapshot.
std::string& TypedLine();

// The row-24 check: when an echo left the cursor on the status line, the session
// window scrolls one line, the cursor goes to row 23, column 1, and row 24 is
// rewritten with the caller's line.
void KeepCursorOffStatusLine();

// One byte from the caller, taken when the session is remote, a byte waits and the
// keyboard is not locked.
enum class CallerInput {
  kNone,        // nothing taken
  kTaken,       // a byte was taken (or ignored)
  kBackspaced,  // a character was rubbed out: the local key waits for the next pass
  kLineEnded,   // CR or LF
  kStartOver,   // 7-bit even parity detected: the line begins again at its prompt
};
CallerInput TakeCallerByte();

// One key from the local keyboard, the sysop's keys included.
enum class LocalInput {
  kNone,        // no key waiting
  kCharacter,   // an ordinary character was typed
  kBackspaced,  // backspace
  kOtherKey,    // a sysop key or another extended key
  kLineEnded,   // CR, or a sysop key that ends the line
};
LocalInput TakeLocalKey();

// Word wrap at the end of an input pass; true when it ended the line.
bool WrapTypedLine();

// Shows the version banner when the finished line is the code word.
void CheckVersionWord(const std::string& line);

}  // namespace zun
