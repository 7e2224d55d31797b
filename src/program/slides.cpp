#include <string>
#include <vector>

#include "pc/dosfs.h"
#include "pc/video.h"
#include "program/waiting_screen.h"

namespace zun {
namespace {

constexpr size_t kSlideWidth = 52;
constexpr size_t kMaxSlideLines = 200;
constexpr size_t kLinesPerSlide = 15;

std::vector<std::string> slide_lines;
size_t current_slide = 0;

bool IsEndMarker(const std::string& line) { return line.size() >= 12 && line.compare(9, 3, "EOF") == 0; }

size_t SlideCount() { return (slide_lines.size() + kLinesPerSlide - 1) / kLinesPerSlide; }

std::string LineAt(size_t index) { return index < slide_lines.size() ? slide_lines[index] : ""; }

int ShowSlide(const WaitingColours& colours, size_t slide) {
  size_t first = slide * kLinesPerSlide;
  for (size_t i = 0; i < kLinesPerSlide - 1; ++i) {
    std::string text = LineAt(first + i);
    text.resize(kSlideWidth, ' ');
    WriteDirect(5 + int(i), 28, text, colours.normal);
  }
  std::string control = LineAt(first + kLinesPerSlide - 1);
  // The control line's first character is the slide's time in seconds, by its code.
  int seconds = control.empty() ? 10 : int(uint8_t(control[0]));
  return seconds;
}

// The slide after this one: the first again after the last slide or an "EOF" control line.
size_t FollowingSlide(size_t slide) {
  std::string control = LineAt(slide * kLinesPerSlide + kLinesPerSlide - 1);
  if (IsEndMarker(control) || slide + 1 >= SlideCount()) return 0;
  return slide + 1;
}

}  // namespace

void LoadSlides() {
  slide_lines.clear();
  current_slide = 0;
  DosTextReader reader;
  // A board without SLIDE.TXT shows an empty slide area.
  if (!OpenText(reader, "SLIDE.TXT")) return;
  std::string line;
  while (slide_lines.size() < kMaxSlideLines && ReadTextLine(reader, line)) {
    if (line.size() > kSlideWidth) line.resize(kSlideWidth);
    slide_lines.push_back(line);
    if (IsEndMarker(line)) break;
  }
  CloseText(reader);
}

int ShowFirstSlide(const WaitingColours& colours) {
  current_slide = 0;
  return ShowSlide(colours, 0);
}

int ShowNextSlide(const WaitingColours& colours) {
  current_slide = SlideCount() == 0 ? 0 : FollowingSlide(current_slide);
  return ShowSlide(colours, current_slide);
}

}  // namespace zun
