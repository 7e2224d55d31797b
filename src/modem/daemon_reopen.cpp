#include <unistd.h>

#include <fstream>

#include "modem/daemon.h"
#include "modem/web_server.h"

namespace zun {

bool ReadBoardNameFile(const std::string& path, std::string& name, std::string& error) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) {
    error = "board name file " + path + ": cannot read it";
    return false;
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) {
    error = "board name file " + path + ": its first line is empty";
    return false;
  }
  name = line;
  return true;
}

void ReopenDaemonFiles(Daemon& d) {
  char drain[64];
  while (read(d.reopen_fd, drain, sizeof drain) > 0) {
  }
  std::string error;
  if (!ReopenCallLog(d.call_log, error)) ModemLog(error + "; the old log stays in use");
  else ModemLog("log opened again (SIGHUP)");
  if (d.board_name_file.empty() || !d.web) return;
  std::string name;
  if (!ReadBoardNameFile(d.board_name_file, name, error)) {
    ModemLog(error + "; the web page keeps its heading");
    return;
  }
  SetWebPageName(d.web->assets, name);
}

}  // namespace zun
