#pragma once
// The full-screen editor's keys: the bytes a terminal sends, decoded. Both ESC [ and
// ESC O forms, the VT220 "ESC [ n ~" keys, rxvt's and the linux console's Home and End,
// the ANSI-BBS forms (ESC [ K End, ESC [ V / U pages, ESC [ @ insert), xterm's modified
// keys (ESC [ 1 ; 5 C) and the control keys. A lone ESC is told apart from the start of
// a sequence by time, as terminals do. No I/O here: bytes and times in, keys out.
#include <cstdint>
#include <string>
#include <vector>

namespace zun {

enum class EditKey {
  kCharacter,  // a printable character (CP437 32-254)
  kEnter,
  kBackspace,
  kDelete,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,      // insert/overwrite
  kDeleteLine,  // Ctrl-Y
  kReformat,    // Ctrl-B: re-wrap the paragraph
  kWordLeft,
  kWordRight,
  kQuote,       // Ctrl-O: the quote window
  kRedraw,      // Ctrl-L
  kCommands,    // a lone ESC or Ctrl-Z: the command line
  kHelp,        // F1 or Ctrl-G
  kCursorReport,  // the terminal's answer to a cursor position request (its size)
};

struct EditorKeyEvent {
  EditKey key;
  char character = 0;
  int row = 0, col = 0;  // of a cursor report
};

// The control byte's key (Enter, Backspace, Ctrl-Y ...); false for a byte that is none.
bool ControlKeyOf(uint8_t byte, EditKey& key);

// How long an ESC waits for the rest of a sequence before it is a key of its own.
inline constexpr int64_t kLoneEscapeMs = 300;

class EditorKeyDecoder {
 public:
  // One byte from the caller at time now_ms; finished keys are appended to out.
  void Feed(uint8_t byte, int64_t now_ms, std::vector<EditorKeyEvent>& out);
  // When nothing more came: a pending ESC older than kLoneEscapeMs becomes kCommands.
  void Timeout(int64_t now_ms, std::vector<EditorKeyEvent>& out);
  // True while bytes of a sequence wait for their end.
  bool Pending() const { return !sequence_.empty(); }
  // Milliseconds until Timeout would finish the pending ESC (0 when nothing waits).
  int64_t MsUntilTimeout(int64_t now_ms) const;

 private:
  void Finish(std::vector<EditorKeyEvent>& out);
  std::string sequence_;   // ESC and what followed it, until the final byte
  int64_t escape_ms_ = 0;  // when the ESC came
  bool after_cr_ = false;  // a CR was the last byte: an LF or NUL right behind it is its pair
};

}  // namespace zun
