// Where a door finds its drop files, writing them there, and running the door in that
// directory. A single-node board keeps them in the board directory, as always; with
// several nodes each node has a directory of its own, so two doors running at once
// each read their own caller.
#include <string>
#include <vector>

#include "external/external.h"
#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"

namespace zun {
namespace {

// The host directory of a DOS directory ("" for the current one), absolute, so it
// still names the same place from inside it.
std::string AbsoluteHostDirectory(const std::string& home, const std::string& dos_dir) {
  if (dos_dir.empty()) return home;
  std::string host = HostPath(dos_dir);
  return host.rfind('/', 0) == 0 ? host : home + "/" + host;
}

// The door's command with its program named from inside the node's drop directory,
// one level below the board: a relative name of a file of the board gets "..\" in
// front. Anything else (a drive path, a program on PATH, a shell line) is left as
// the sysop wrote it.
std::string CommandFromDropDirectory(const std::string& argument) {
  size_t start = argument.find_first_not_of(" \t");
  if (start == std::string::npos) return argument;
  size_t end = argument.find_first_of(" \t", start);
  std::string word = argument.substr(start, end == std::string::npos ? std::string::npos : end - start);
  bool relative = word.find('/') == std::string::npos && word[0] != '\\' &&
                  !(word.size() >= 2 && word[1] == ':');
  if (!relative) return argument;
  if (!DosFileExists(word) && (HasExtension(word) || !DosFileExists(word + ".BAT"))) return argument;
  return argument.substr(0, start) + "..\\" + argument.substr(start);
}

}  // namespace

std::string DropDirectory() { return HasSwitch("/MU") ? "NODE" + NodeSuffix : ""; }

void WriteDoorInfo() {
  std::string dir = DropDirectory();
  std::string prefix;
  if (!dir.empty()) {
    DosMakeDirectory(dir);
    prefix = dir + "\\";
  }
  WriteTextLines(prefix + "DORINFO1.DEF", DoorInfoLines());
  WriteTextLines(prefix + "DOOR.SYS", DoorSysLines());
  WriteTextLines(prefix + "DOOR32.SYS", Door32SysLines());
}

CommandComResult RunDoorCommand(const std::string& argument) {
  std::string home = DosGetCurrentDirectory();
  std::string dir = DropDirectory();
  std::string drop = AbsoluteHostDirectory(home, dir);
  DosSetEnvironment("ZUN_DROP_DIR", drop);
  if (dir.empty()) return RunSessionCommand("/C " + argument);
  std::string command = CommandFromDropDirectory(argument);  // looked up from the board
  if (!DosSetCurrentDirectory(drop)) return RunSessionCommand("/C " + argument);
  CommandComResult result = RunSessionCommand("/C " + command);
  // The node's files are in the board directory: without it the node can only go on.
  if (!DosSetCurrentDirectory(home)) CrtWriteLine("Cannot return to " + home);
  return result;
}

}  // namespace zun
