// Text for the sysop's eyes only, on the session window of the local screen.
#include <string>

#include "menus/menus_internal.h"
#include "pc/crt.h"

namespace zun {

void WriteLocalScreen(const std::string& text) {
  // A closed console channel refuses the write: open it again and write once more.
  if (ConsoleOutputWrite(text)) return;
  ConsoleOutputOpen();
  ConsoleOutputWrite(text);
}

}  // namespace zun
