// The receiving end of a remote log-off: a shown file whose line is "123!!LOGOFF".
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "serial/serial.h"
#include "term/term.h"
#include "term/text_file_internal.h"

namespace zun {

void RemoteLogoff(DosTextReader& reader, const std::string& path) {
  CloseText(reader);
  // The request acts once: this node's message file goes before the session ends,
  // whether it is shown where it was written or after being claimed for showing.
  for (const std::string& own : {"D:\\MESSAGE." + NodeSuffix, "D:\\SHOWING." + NodeSuffix})
    if (HostPath(path) == HostPath(own)) DosDelete(own);

  SendLine("");
  SendLine("");
  SendLine("(!) Security: Remote logoff completed.");
  SendLine("");
  if (UserNumber != 0) SaveUser();
  SaveNodeState();
  if (!LocalSession) ComDrainOutput();
  LogLine("(!) Security: Remote Logoff Completed.");
  FlushLog();
  HangUp();
  EndNode(0);
}

}  // namespace zun
