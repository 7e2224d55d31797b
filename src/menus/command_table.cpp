// The command codes of menu lines and the routine each one runs.
#include <array>
#include <cstdint>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "messages/messages.h"
#include "nodes/nodes.h"
#include "offline/offline.h"
#include "users/users.h"

namespace zun {
namespace {

struct CommandEntry {
  uint8_t code;
  CommandRoutine routine;
};

// Commands of other parts take no arguments and give no result; the loop goes on at
// its step A after them.
template <void (*Routine)()>
LoopStep Then() {
  Routine();
  return LoopStep::kNodeStatus;
}

LoopStep SelectBaseCommand() {  // 12
  SelectBase(CommandArgument, CommandLine, LoadMenu);
  return LoopStep::kNodeStatus;
}

LoopStep QwkDownloadCommand() {  // 40
  DownloadQwkPacket(CommandLine);
  return LoopStep::kNodeStatus;
}

LoopStep RepUploadCommand() {  // 41
  UploadRepPacket(CommandLine);
  return LoopStep::kNodeStatus;
}

constexpr CommandEntry kCommands[] = {
    {2, Then<ChangeOwnInfo>},
    {3, DownloadFileCommand},
    {4, UploadFileCommand},
    {5, ShowFileListsCommand},
    {9, ToggleHelpLevel},
    {10, Then<EnterMessage>},
    {11, Then<ReadMessages>},
    {12, SelectBaseCommand},
    {13, PageSysopCommand},
    {14, LogOff},
    {15, ShowArgumentFile},
    {16, RunDoorCommand},
    {17, Then<ChangeTerminalType>},
    {18, GoToMenu},
    {20, Then<CreateBase>},
    {21, ShowTypedTextFile},
    {22, ShowHelpFiles},
    {24, RunScriptCommandCode},
    {25, BackViewFile},
    {30, Then<ListActiveNodes>},
    {31, RunBatchDoorCommand},
    {33, SearchFileListsCommand},
    {34, Then<SendNodeMessage>},
    {35, Then<RemoteLogoff>},
    {40, QwkDownloadCommand},
    {41, RepUploadCommand},
    {42, Then<ChooseOfflineMail>},
    {43, Then<ChooseEditor>},
    {44, Then<ScanAllBasesForMail>},
};

// Codes without a command (1, 6-8, 19, 23, 26-29, 32, 36-39, 45-255) do nothing.
LoopStep NoCommand() { return LoopStep::kNodeStatus; }

}  // namespace

CommandRoutine FindCommandRoutine(uint8_t code) {
  for (const CommandEntry& entry : kCommands)
    if (entry.code == code) return entry.routine;
  return NoCommand;
}

}  // namespace zun
