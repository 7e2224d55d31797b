#include "node_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace zun {

std::string BinaryPath(const std::string& relative) {
  // A benchmark may run another build's node program against this build's tools.
  const char* node = std::getenv("ZUN_BENCH_NODE");
  if (node && *node && relative == "src/node/zun") return node;
  return std::string(ZUN_BIN_DIR) + "/" + relative;
}

int RunQuietly(const std::vector<std::string>& argv, const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

BoardDir::BoardDir() {
  char tmpl[] = "/tmp/zun_board_XXXXXX";
  path_ = mkdtemp(tmpl);
}

BoardDir::~BoardDir() {
  std::string cmd = "rm -rf '" + path_ + "'";
  if (system(cmd.c_str()) != 0) return;
}

std::string BoardDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void BoardDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(File(name), std::ios::binary) << bytes;
}

bool BoardDir::Exists(const std::string& name) const { return access(File(name).c_str(), F_OK) == 0; }

void BoardDir::MakeStarterBoard(int nodes) const {
  RunQuietly({BinaryPath("tools/zunnewboard"), path_, "--nodes", std::to_string(nodes)}, path_);
}

void BoardDir::SetConfig(int node, const std::vector<std::string>& assignments) const {
  // Unchecked: tests also give the node values a sysop's zuncnf refuses, to see it cope.
  std::vector<std::string> argv = {BinaryPath("tools/zuncnf"), "set", "--unchecked",
                                   File("ZUN" + std::to_string(node) + ".CNF")};
  argv.insert(argv.end(), assignments.begin(), assignments.end());
  RunQuietly(argv, path_);
}

NodeRun::NodeRun(const BoardDir& dir, const std::vector<std::string>& params,
                 const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = env;
  if (!all.count("ZUN_SCREEN")) all["ZUN_SCREEN"] = dir.File("screen.txt");
  screen_file_ = all["ZUN_SCREEN"];
  int keys[2];
  if (pipe(keys) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(keys[0], 0);
    close(keys[0]);
    close(keys[1]);
    int out = open((dir.path() + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    for (const auto& [k, v] : all) setenv(k.c_str(), v.c_str(), 1);
    std::string bin = BinaryPath("src/node/zun");
    std::vector<char*> args = {const_cast<char*>(bin.c_str())};
    for (const std::string& p : params) args.push_back(const_cast<char*>(p.c_str()));
    args.push_back(nullptr);
    execv(bin.c_str(), args.data());
    _exit(127);
  }
  close(keys[0]);
  keys_fd_ = keys[1];
  signal(SIGPIPE, SIG_IGN);
}

NodeRun::~NodeRun() {
  CloseKeys();
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
}

void NodeRun::Keys(const std::string& bytes) {
  if (keys_fd_ >= 0 && write(keys_fd_, bytes.data(), bytes.size()) < 0) return;
}

void NodeRun::CloseKeys() {
  if (keys_fd_ >= 0) close(keys_fd_);
  keys_fd_ = -1;
}

std::string NodeRun::Screen() const {
  std::ifstream in(screen_file_, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string NodeRun::Row(int row) const {
  std::istringstream in(Screen());
  std::string line;
  for (int r = 1; std::getline(in, line); ++r) {
    if (r != row) continue;
    // One character per column: line and block glyphs (several UTF-8 bytes) become '#'.
    std::string columns;
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x80) {
        columns += char(c);
      } else if (c >= 0xC0) {
        columns += '#';
      }
    }
    return columns;
  }
  return "";
}

bool NodeRun::WaitForText(const std::string& text, int timeout_ms) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Screen().find(text) != std::string::npos;
}

bool NodeRun::Running() {
  if (pid_ <= 0) return false;
  if (status_ != -1) return false;
  int st = 0;
  if (waitpid(pid_, &st, WNOHANG) == pid_) {
    status_ = st;
    return false;
  }
  return true;
}

int NodeRun::Wait(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace zun
