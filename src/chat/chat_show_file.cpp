// Alt-T in the chat: a file the sysop names is shown to both sides.
#include <string>

#include "chat/chat_internal.h"
#include "pc/dosfs.h"
#include "term/term.h"

namespace zun {

void ShowChatFile(ChatState& chat) {
  StartNoticeLine();
  SendChatNotice("SYSOP: Display which file? ");
  ForgetTypist(chat);
  std::string name = ReadSysopAnswer();
  SendLine("");
  if (name.empty()) {
    SendChatNotice("SYSOP: Display aborted.\r\n");
    return;
  }
  DosTextReader reader;
  if (!OpenText(reader, name)) {
    SendChatNotice("SYSOP: File not found.\r\n");
    return;
  }
  std::string line;
  while (ReadTextLine(reader, line)) SendLine(line);
  CloseText(reader);
}

}  // namespace zun
