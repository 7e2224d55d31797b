#include "messages/editor_keys.h"

#include <cstdlib>

namespace zun {
namespace {

constexpr uint8_t kEsc = 27;

bool SequenceEnded(const std::string& s) {
  if (s.size() < 2) return false;
  char second = s[1];
  if (second == 'O') return s.size() >= 3;  // SS3: one more byte
  if (second != '[') return true;           // ESC and one other byte: Alt+key, taken whole
  if (s.size() < 3) return false;
  unsigned char last = static_cast<unsigned char>(s.back());
  return last >= 0x40 && last <= 0x7E && s.size() >= 3 && !(s.size() == 3 && last == '[');
}

// The first number of a CSI's parameters, 1 when there is none.
int FirstParameter(const std::string& s) {
  int n = std::atoi(s.c_str() + 2);
  return n == 0 ? 1 : n;
}

bool HasModifier(const std::string& s, int modifier) {
  size_t semi = s.find(';');
  return semi != std::string::npos && std::atoi(s.c_str() + semi + 1) == modifier;
}

bool KeyOfSequence(const std::string& s, EditKey& key) {
  char final_byte = s.back();
  bool ctrl = HasModifier(s, 5);
  if (s[1] == 'O' || s[1] == '[') {
    switch (final_byte) {
      case 'A': key = EditKey::kUp; return true;
      case 'B': key = EditKey::kDown; return true;
      case 'C': key = ctrl ? EditKey::kWordRight : EditKey::kRight; return true;
      case 'D': key = ctrl ? EditKey::kWordLeft : EditKey::kLeft; return true;
      case 'H': key = EditKey::kHome; return true;
      case 'F': key = EditKey::kEnd; return true;
      case 'P': key = EditKey::kHelp; return true;  // F1 (ESC O P, and ESC [ P of ANSI-BBS)
      default: break;
    }
  }
  if (s[1] == 'O') return false;
  switch (final_byte) {
    case 'K': key = EditKey::kEnd; return s.size() == 3;  // ANSI-BBS End; not erase with a parameter
    case 'V': key = EditKey::kPageUp; return true;
    case 'U': key = EditKey::kPageDown; return true;
    case '@': key = EditKey::kInsert; return true;
    case '~':
      switch (FirstParameter(s)) {
        case 1: case 7: key = EditKey::kHome; return true;
        case 2: key = EditKey::kInsert; return true;
        case 3: key = EditKey::kDelete; return true;
        case 4: case 8: key = EditKey::kEnd; return true;
        case 5: key = EditKey::kPageUp; return true;
        case 6: key = EditKey::kPageDown; return true;
        case 11: key = EditKey::kHelp; return true;  // F1 as rxvt and the linux console send it
        default: return false;
      }
    default: return false;
  }
}

}  // namespace

bool ControlKeyOf(uint8_t byte, EditKey& key) {
  switch (byte) {
    case '\r': case '\n': key = EditKey::kEnter; return true;
    case 8: case 127: key = EditKey::kBackspace; return true;
    case 9: key = EditKey::kTab; return true;
    case 1: key = EditKey::kHome; return true;        // Ctrl-A
    case 2: key = EditKey::kReformat; return true;    // Ctrl-B
    case 4: key = EditKey::kDelete; return true;      // Ctrl-D, as in a shell
    case 5: key = EditKey::kEnd; return true;         // Ctrl-E
    case 7: key = EditKey::kHelp; return true;        // Ctrl-G
    case 12: key = EditKey::kRedraw; return true;     // Ctrl-L
    case 15: key = EditKey::kQuote; return true;      // Ctrl-O
    case 22: key = EditKey::kInsert; return true;     // Ctrl-V
    case 25: key = EditKey::kDeleteLine; return true; // Ctrl-Y
    case 26: key = EditKey::kCommands; return true;   // Ctrl-Z
    default: return false;  // XON, XOFF, NUL and the rest are no keys
  }
}

void EditorKeyDecoder::Finish(std::vector<EditorKeyEvent>& out) {
  EditKey key;
  size_t semi = sequence_.find(';');
  if (sequence_[1] == '[' && sequence_.back() == 'R' && semi != std::string::npos) {
    out.push_back({EditKey::kCursorReport, 0, std::atoi(sequence_.c_str() + 2), std::atoi(sequence_.c_str() + semi + 1)});
    sequence_.clear();
    return;
  }
  if (KeyOfSequence(sequence_, key)) out.push_back({key, 0});
  // Anything else (Alt+letter, an unknown function key) is dropped whole, so none of its
  // bytes turn into typed text.
  sequence_.clear();
}

void EditorKeyDecoder::Feed(uint8_t byte, int64_t now_ms, std::vector<EditorKeyEvent>& out) {
  bool pair_of_cr = after_cr_ && (byte == '\n' || byte == 0);
  after_cr_ = byte == '\r';
  if (pair_of_cr) return;
  // An ESC that waited its time was a key of its own, whatever comes now.
  Timeout(now_ms, out);
  if (!sequence_.empty()) {
    if (byte == kEsc) {
      // A second ESC: the first was a key of its own when it waited long enough;
      // otherwise the pair is dropped as noise and this one starts over.
      Timeout(now_ms, out);
      sequence_.assign(1, char(kEsc));
      escape_ms_ = now_ms;
      return;
    }
    sequence_ += char(byte);
    if (SequenceEnded(sequence_) || sequence_.size() > 16) Finish(out);
    return;
  }
  if (byte == kEsc) {
    sequence_.assign(1, char(kEsc));
    escape_ms_ = now_ms;
    return;
  }
  EditKey key;
  if (ControlKeyOf(byte, key)) {
    out.push_back({key, 0});
    return;
  }
  if (byte >= 32 && byte != 255) out.push_back({EditKey::kCharacter, char(byte)});
  // Other control bytes (XON, XOFF, NUL ...) are no keys.
}

void EditorKeyDecoder::Timeout(int64_t now_ms, std::vector<EditorKeyEvent>& out) {
  if (sequence_.empty() || now_ms - escape_ms_ < kLoneEscapeMs) return;
  if (sequence_.size() == 1) out.push_back({EditKey::kCommands, 0});
  // A sequence cut off before its end is dropped: its bytes are no text.
  sequence_.clear();
}

int64_t EditorKeyDecoder::MsUntilTimeout(int64_t now_ms) const {
  if (sequence_.empty()) return 0;
  int64_t left = kLoneEscapeMs - (now_ms - escape_ms_);
  return left > 0 ? left : 1;
}

}  // namespace zun
