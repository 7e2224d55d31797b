#include "program/startup.h"

#include "files/files.h"
#include "node/node.h"
#include "pc/console.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "pc/heartbeat.h"
#include "pc/printer.h"
#include "pc/runtime_error.h"
#include "pc/video.h"
#include "pc/window.h"
#include "program/main_cycle.h"
#include "serial/serial.h"
#include "users/users.h"

namespace zun {
namespace {

void ReportOnConsole(const std::string& line) {
  CrtWriteLine(line);
  ConsoleFlush();
}

// The node cannot run without its configuration: the sysop's batch file sees the
// same marker files as after a console exit to DOS.
[[noreturn]] void MissingConfiguration() {
  CrtClrScr();
  CrtWriteLine("You must run CONFIG before running ZUN for the first time!");
  CreateEmptyFile("ZUN" + NodeSuffix + ".OUT");
  CreateEmptyFile("RR" + NodeSuffix + ".6");
  EndNode(0);
}

void ModuleStartups(const NodeCommandLine& line) {
  MakeNewFilesPrivate();
  ConsoleStartup();
  StartHeartbeat();
  SetRuntimeErrorWriter(ReportOnConsole);
  PrinterOpen();
  WindowKitReset();
  ShowSplashScreen();
  SetCursorShape(CursorShape::kHidden);
  OpenActivityLog(line.LogName);
  ConsoleOutputOpen();
}

void ConfigureSerialDriver(const NodeCommandLine& line) {
  ComConfigure(NodeConfig.LockSpeed == 1, NodeConfig.ModemSpeed, (NodeConfig.CtsFlow & 1) != 0,
               (NodeConfig.DsrFlow & 1) != 0, (NodeConfig.XonXoffFlow & 1) != 0);
  ComSetDrainSkip(line.DrainSkip);
  ComInit(NodeConfig.ReceiveBufferSize, NodeConfig.SendBufferSize, 0, 0, 0);
}

// A node killed beyond catching while it replaced one of its own files left the new copy
// beside it; no other process writes these names.
void SweepReplaceLeftovers() {
  RemoveReplaceLeftovers("ZUN" + NodeSuffix + ".REC");
  RemoveReplaceLeftovers("D:\\STATUS." + std::to_string(NodeNumber));
}

}  // namespace

void RunNode(const std::vector<std::string>& parameters) {
  NodeCommandLine line = ParseCommandLine(parameters);
  SetNodeCommandLine(line);
  ConnectLayers();
  ModuleStartups(line);
  if (!LoadConfig(NodeNumber)) MissingConfiguration();
  SweepReplaceLeftovers();
  RemoveUnfinishedRegistration();
  SweepUnfinishedUpload();
  ConfigureSerialDriver(line);
  for (;;) RunMainCycle();
}

}  // namespace zun
