// Menu commands that run other subsystems' routines, with where the loop goes on after
// each (step A unless said otherwise).
#include "chat/chat.h"
#include "external/external.h"
#include "files/files.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "script/script.h"

namespace zun {

LoopStep DownloadFileCommand() {  // 3
  DownloadFile(CommandArgument, CommandLine);
  return LoopStep::kNodeStatus;
}
LoopStep UploadFileCommand() {  // 4
  UploadFile(CommandArgument, CommandLine);
  return LoopStep::kNodeStatus;
}
LoopStep ShowFileListsCommand() {  // 5
  ShowFileLists(CommandLine);
  return LoopStep::kNodeStatus;
}
LoopStep RunDoorCommand() {  // 16
  RunDoor(CommandArgument);
  return LoopStep::kNodeStatus;
}
LoopStep RunScriptCommandCode() {  // 24
  RunScriptCommand(CommandArgument);
  return LoopStep::kNodeStatus;
}
LoopStep RunBatchDoorCommand() { RunBatchDoor(CommandArgument, CurrentMenuName); }  // 31: ends the node
LoopStep SearchFileListsCommand() { SearchFileLists(); return LoopStep::kNodeStatus; }  // 33

// 13: PageSysop. After a page the loop goes on at step A when a chat took place and at
// step B (the menu screen) when none did.
LoopStep PageSysopCommand() { return PageSysop() ? LoopStep::kNodeStatus : LoopStep::kMenuScreen; }

}  // namespace zun
