// The editor's console: whole lines from standard input, text to standard output.
#pragma once
#include <string>

namespace zun {

// The longest line the editor keeps; the rest of a longer line is dropped.
constexpr size_t kEditorLineMax = 80;

// Flushes what was written, then reads one line (without its CR/LF ending, cut to
// kEditorLineMax). False at the end of input.
bool ReadEditorLine(std::string& line);
void WriteText(const std::string& text);
void WriteLine(const std::string& text = "");
// Writes one line with the text cursor hidden, then shows the cursor again (only when
// standard output is a terminal: elsewhere there is no cursor to hide).
void WriteLineCursorHidden(const std::string& text);

}  // namespace zun
