// Small services of the output side: the minute of the day, the file test, number
// texts and the cursor shape.
#include <cmath>
#include <cstdio>
#include <string>

#include "pc/clock.h"
#include "pc/dosfs.h"
#include "pc/video.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {

int MinuteOfDay() {
  DosDateTime now = GetDosDateTime();
  return now.hour * 60 + now.minute;
}

bool FileExists(const std::string& name) {
  std::string path = Cut(name, 20);
  if (!DosFileExists(path)) return false;
  DosFile file = DosOpen(path, "rb");
  if (!file) return false;
  return true;
}

std::string NumberText(double value) {
  double rounded = std::round(value);
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", rounded);
  return Cut(text, 20);
}

void ShowCursor() { SetCursorShape(CursorShape::kUnderline); }

void HideCursor() { SetCursorShape(CursorShape::kHidden); }

}  // namespace zun
