// Word wrap for the message editor: a line that reaches 74 characters ends, and a word
// cut in two is carried to the next line.
#include <string>

#include "node/node.h"
#include "serial/serial.h"
#include "term/input_internal.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {

bool WrapTypedLine() {
  std::string& line = TypedLine();
  if (!WordWrap || line.size() != kWrapLength) return false;
  // A line without any blank simply ends here, carrying nothing.
  size_t blank = line.rfind(' ');
  if (line.back() != ' ' && blank != std::string::npos) {
    WrapCarry = line.substr(blank + 1);
    line.resize(blank);
    // Take the carried word and its blank off both screens.
    std::string rub_out;
    for (size_t i = 0; i <= WrapCarry.size(); ++i) rub_out += "\b \b";
    WriteLocal(rub_out);
    if (!LocalSession) ComSendString(rub_out);
  }
  SendText("\r\n");
  KeepCursorOffStatusLine();
  return true;
}

}  // namespace zun
