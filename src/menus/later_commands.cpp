// Menu commands of parts of the node that are not built yet. Each entry is the one
// place where its part's routine is to be called; until then the command does nothing
// and the loop goes on at step A.
#include "chat/chat.h"
#include "external/external.h"
#include "files/files.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "script/script.h"

namespace zun {

LoopStep DownloadFileCommand() { DownloadFile(); return LoopStep::kNodeStatus; }     // 3
LoopStep UploadFileCommand() { UploadFile(); return LoopStep::kNodeStatus; }         // 4
LoopStep ShowFileListsCommand() { ShowFileLists(); return LoopStep::kNodeStatus; }   // 5
LoopStep EnterMessageCommand() { return LoopStep::kNodeStatus; }     // 10: EnterMessage
LoopStep ReadMessagesCommand() { return LoopStep::kNodeStatus; }     // 11: ReadMessages
LoopStep RunDoorCommand() {  // 16
  RunDoor(CommandArgument);
  return LoopStep::kNodeStatus;
}
LoopStep RunScriptCommandCode() {  // 24
  RunScriptCommand(CommandArgument);
  return LoopStep::kNodeStatus;
}
LoopStep RunBatchDoorCommand() { RunBatchDoor(CommandArgument); }  // 31: ends the node
LoopStep SearchFileListsCommand() { SearchFileLists(); return LoopStep::kNodeStatus; }  // 33

// 13: PageSysop. After a page the loop goes on at step A when a chat took place and at
// step B (the menu screen) when none did.
LoopStep PageSysopCommand() { return PageSysop() ? LoopStep::kNodeStatus : LoopStep::kMenuScreen; }

}  // namespace zun
