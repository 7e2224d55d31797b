// Shared by the files of the menu subsystem; not part of its contract.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

// Where the command loop goes on after a command.
enum class LoopStep {
  kNodeStatus,  // step A: the node status, then the menu screen
  kMenuScreen,  // step B: the menu screen without a new node status
  kEndSession,  // the caller logged off: the loop returns
};

using CommandRoutine = LoopStep (*)();
// The routine that runs a command code; codes without a command give one that does
// nothing.
CommandRoutine FindCommandRoutine(uint8_t code);

// The loop's own commands, one file per family.
LoopStep ToggleHelpLevel();    // 9
LoopStep LogOff();             // 14
LoopStep ShowArgumentFile();   // 15
LoopStep GoToMenu();           // 18
LoopStep ShowTypedTextFile();  // 21
LoopStep ShowHelpFiles();      // 22
LoopStep BackViewFile();       // 25

// Commands that run other subsystems' routines (subsystem_commands.cpp).
LoopStep DownloadFileCommand();     // 3
LoopStep UploadFileCommand();       // 4
LoopStep ShowFileListsCommand();    // 5
LoopStep PageSysopCommand();        // 13
LoopStep RunDoorCommand();          // 16
LoopStep RunScriptCommandCode();    // 24
LoopStep RunBatchDoorCommand();     // 31
LoopStep SearchFileListsCommand();  // 33

// Session start, once per caller: conference list, base 0, the first screen line.
void StartMenuSession();

// Up to max characters of CommandLine after its first blank; empty when it has none.
std::string CommandOperand(size_t max);

}  // namespace zun
