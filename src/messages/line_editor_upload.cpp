// Editor key U: the message text uploaded as a file through the transfer protocols.
#include "files/files.h"
#include "messages/enter_internal.h"
#include "pc/dosfs.h"
#include "term/term.h"

namespace zun {

void UploadLines() {
  // UploadFile runs in message mode; unless it was aborted, every line of the received
  // text becomes the next message line and the file goes.
  if (!UploadMessage()) return;
  std::string path = MessageUploadPath();
  DosTextReader reader;
  if (!OpenText(reader, path)) return;
  std::string line;
  while (ReadTextLine(reader, line)) {
    if (!AppendEntryLine(line)) {
      SayBufferFull();
      break;
    }
  }
  CloseText(reader);
  DosDelete(path);
}

}  // namespace zun
