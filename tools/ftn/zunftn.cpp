// zunftn: the board's link to its message networks. Run in the board directory (or
// with -d DIR); the runner runs it as an event.
//   zunftn toss                 every packet and bundle of the inbound into the bases
//   zunftn scan                 new messages of linked bases into bundles for the uplinks
//   zunftn poll [UPLINK]        binkd to the uplink(s), then a toss
//   zunftn binkd-config         binkd's configuration from BOARD.INI
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "pc/dosfs.h"
#include "shared/settings_file.h"
#include "tools/ftn/tosser.h"


namespace {

int Usage() {
  std::cerr << "usage: zunftn [-d BOARD_DIR] toss | scan | poll [UPLINK] | binkd-config\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zun;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "-d") {
    if (chdir(args[1].c_str()) != 0) {
      std::cerr << "zunftn: cannot enter " << args[1] << "\n";
      return 1;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  const std::string command = args[0];
  if (!(command == "toss" || command == "scan" || command == "poll" || command == "binkd-config") ||
      (command != "poll" && args.size() != 1) || args.size() > 2)
    return Usage();
  Settings settings;
  std::string error;
  FtnConfig config;
  if (!LoadSettingsFile(kBoardSettingsFile, settings, error) || !ReadFtnConfig(settings, config, error)) {
    std::cerr << "zunftn: " << error << "\n";
    return 1;
  }
  if (!config.configured) {
    std::cerr << "zunftn: " << kBoardSettingsFile << " has no [ftn] section: this board is in no network\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(kFtnFolder, ec);
  std::filesystem::create_directories(config.inbound, ec);
  // One zunftn at a time on a board: a toss and a scan never cross.
  int lock = open(HostPath("FTN/ZUNFTN.LCK").c_str(), O_CREAT | O_RDWR, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    std::cerr << "zunftn: cannot take FTN/ZUNFTN.LCK\n";
    return 1;
  }
  bool ok = false;
  if (command == "toss") {
    TossFigures f;
    ok = Toss(config, f);
    FtnLog("toss: " + std::to_string(f.packets) + " packets, " + std::to_string(f.messages) + " messages stored, " +
           std::to_string(f.dupes) + " dupes, " + std::to_string(f.bad) + " to bad mail, " +
           std::to_string(f.refused_files) + " files refused");
  } else if (command == "scan") {
    ScanFigures f;
    ok = Scan(config, f);
    FtnLog("scan: " + std::to_string(f.messages) + " echomail and " + std::to_string(f.netmail) + " netmail in " +
           std::to_string(f.bundles) + " bundles");
  } else if (command == "poll") {
    ok = Poll(config, args.size() == 2 ? args[1] : "");
  } else {
    std::string path;
    ok = WriteBinkdConfig(config, path, error);
    if (ok) {
      std::cout << path << "\n";
    } else {
      std::cerr << "zunftn: " << error << "\n";
    }
  }
  return ok ? 0 : 1;
}
