// binkd for the board: its configuration written from BOARD.INI (the sysop never
// writes it by hand) and a poll, binkd run as a client that calls and quits.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "pc/dosfs.h"
#include "shared/text.h"
#include "tools/ftn/tosser.h"

extern char** environ;

namespace zun {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDomain = "fidonet";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Absolute(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }

}  // namespace

bool WriteBinkdConfig(const FtnConfig& config, std::string& path, std::string& error) {
  std::error_code ec;
  fs::create_directories(kFtnFolder, ec);
  fs::create_directories(config.inbound, ec);
  fs::create_directories(config.inbound + "/insecure", ec);
  fs::create_directories(config.inbound + "/temp", ec);
  fs::create_directories(config.outbound, ec);
  std::string t = "# Written by zunftn binkd-config from BOARD.INI: edit BOARD.INI, not this file.\n";
  t += "domain " + std::string(kDomain) + " " + Absolute(config.outbound) + " " +
       std::to_string(config.addresses.front().zone) + "\n";
  t += "address";
  for (const FtnAddress& a : config.addresses) t += " " + FormatFtnAddress(a) + "@" + kDomain;
  t += "\n";
  t += "sysname " + Quoted(config.board_name.empty() ? "A ZUN board" : config.board_name) + "\n";
  t += "sysop " + Quoted(config.sysop.empty() ? "Sysop" : config.sysop) + "\n";
  t += "location " + Quoted("-") + "\n";
  t += "nodeinfo 115200,TCP,BINKP\n";
  if (config.binkd_port > 0) {
    t += "iport " + std::to_string(config.binkd_port) + "\n";
  }
  t += "oport 24554\n";
  t += "try 3\nhold 1m\n";
  t += "inbound " + Absolute(config.inbound) + "\n";
  // Mail from systems that gave no password is kept apart and never tossed.
  t += "inbound-nonsecure " + Absolute(config.inbound + "/insecure") + "\n";
  t += "temp-inbound " + Absolute(config.inbound + "/temp") + "\n";
  t += "log " + Absolute(std::string(kFtnFolder) + "/binkd.log") + "\n";
  t += "loglevel 4\nconlog 2\n";
  t += "pid-file " + Absolute(std::string(kFtnFolder) + "/binkd.pid") + "\n";
  t += "kill-dup-partial-files\nkill-old-partial-files 1d\nkill-old-bsy 12h\n";
  for (const FtnUplink& u : config.uplinks) {
    std::string host = u.host.empty() ? "-" : u.host + ":" + std::to_string(u.port);
    std::string password = u.session_password.empty() ? "-" : u.session_password;
    t += "node " + FormatFtnAddress(u.address) + "@" + kDomain + " " + host + " " + password + "\n";
  }
  path = Absolute(kBinkdConfigFile);
  if (!ReplaceFile(kBinkdConfigFile, t)) {
    error = "cannot write " + std::string(kBinkdConfigFile);
    return false;
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);  // it holds passwords
  return true;
}

bool Poll(const FtnConfig& config, const std::string& name) {
  std::string conf, error;
  if (!WriteBinkdConfig(config, conf, error)) {
    FtnLog(error);
    return false;
  }
  bool ok = true;
  bool any = false;
  for (const FtnUplink& u : config.uplinks) {
    bool chosen = name.empty() ? !u.host.empty() : (UpperStr(u.name) == UpperStr(name));
    if (!chosen) continue;
    any = true;
    if (u.host.empty()) {
      FtnLog("uplink " + u.name + " has no host: it calls this board");
      ok = false;
      continue;
    }
    std::string node = FormatFtnAddress(u.address) + "@" + kDomain;
    // Quiet on the console: the session is in FTN/binkd.log.
    std::vector<std::string> args = {config.binkd, "-q", "-p", "-P", node, conf};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, config.binkd.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      FtnLog("cannot start " + config.binkd);
      return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      FtnLog("binkd's poll of " + u.name + " ended with status " + std::to_string(WEXITSTATUS(status)));
      ok = false;
    } else {
      FtnLog("polled " + u.name + " (" + FormatFtnAddress(u.address) + ")");
    }
  }
  if (!any) {
    FtnLog(name.empty() ? "no uplink has a host to call" : "no uplink named " + name);
    return false;
  }
  TossFigures figures;
  bool tossed = Toss(config, figures);
  FtnLog("toss: " + std::to_string(figures.messages) + " messages stored, " + std::to_string(figures.dupes) +
         " dupes, " + std::to_string(figures.bad) + " to bad mail");
  return ok && tossed;
}

}  // namespace zun
