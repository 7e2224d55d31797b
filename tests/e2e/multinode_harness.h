// Several nodes on one board, called over one zunmodem: a modem bank with a line per
// node behind one raw TCP port (a hunt group: each call rings the first free line), a
// starter board whose sysop password is known, and a TCP caller's dialogue read in
// order, so a prompt asked a second time is waited for afresh.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "modem_harness.h"
#include "node_harness.h"
#include "starter_texts.h"
#include "shared/user_record.h"

namespace zun {
namespace multinode {

using namespace starter_texts;

// More of the starter board's texts that the callers wait for.
constexpr const char* kSysopMenuPrompt = "Sysop menu command, Q for the main menu:";
constexpr const char* kNodePrompt = "Which node (number):";
constexpr const char* kNodeMessagePrompt = "Your message (one line):";
constexpr const char* kSentText = "Sent to that node.";

// A starter board for `nodes` nodes; record 1 is the sysop SYSOP with the password.
inline int MakeBoard(const BoardDir& dir, int nodes, const std::string& sysop_password) {
  return RunQuietly({BinaryPath("tools/zunnewboard"), dir.path(), "--nodes", std::to_string(nodes), "--password",
                  sysop_password},
                 dir.path());
}

// zunmodem with lines dir/line1.sock .. dir/line<n>.sock and one raw port over them all.
class ModemLines {
 public:
  ModemLines(const std::string& dir, int lines, int speed = 19200) {
    port_ = FreePort();
    std::vector<std::string> argv = {BinaryPath("src/modem/zunmodem")};
    for (int k = 1; k <= lines; ++k) {
      sockets_.push_back(dir + "/line" + std::to_string(k) + ".sock");
      argv.push_back("--line");
      argv.push_back(sockets_.back() + ":" + std::to_string(speed));
    }
    argv.push_back("--raw");
    argv.push_back("127.0.0.1:" + std::to_string(port_));
    argv.push_back("--log");
    argv.push_back(dir + "/calls.log");
    // The test's callers all come from one address.
    for (const char* arg : {"--per-address", "0", "--rate", "0", "--connections-per-address", "0"}) argv.push_back(arg);
    std::string log = dir + "/zunmodem.log";
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    for (const std::string& s : sockets_)
      for (int i = 0; i < 200 && access(s.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~ModemLines() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ModemLines(const ModemLines&) = delete;
  ModemLines& operator=(const ModemLines&) = delete;
  std::string Com(int line) const { return "line:" + sockets_.at(size_t(line - 1)); }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::vector<std::string> sockets_;
};

// A TCP caller whose received text is read in order: Expect finds a text after the
// place where the last expected text ended, and moves that place past it.
class Dialogue {
 public:
  explicit Dialogue(int port) : caller_(port) {}
  bool connected() const { return caller_.connected(); }
  void Send(const std::string& bytes) { caller_.Send(bytes); }
  const std::string& received() const { return caller_.received(); }
  // What arrived after the last expected text.
  std::string Unread() const { return received().substr(cursor_); }

  bool Expect(const std::string& text, int timeout_ms = 5000) {
    std::string before;
    return ReadUpTo(text, before, timeout_ms);
  }
  // As Expect, giving what came between the last expected text and this one.
  bool ReadUpTo(const std::string& text, std::string& before, int timeout_ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t at = received().find(text, cursor_);
      if (at != std::string::npos) {
        before = received().substr(cursor_, at - cursor_);
        cursor_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Pump(2);
    }
  }
  // Types the line and Enter once the prompt has come.
  bool Reply(const std::string& prompt, const std::string& line, int timeout_ms = 5000) {
    if (!Expect(prompt, timeout_ms)) return false;
    Send(line + "\r");
    return true;
  }
  // Presses Enter at every pause and More prompt until the main menu's prompt comes.
  bool ToMenuPrompt(int timeout_ms = 8000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t menu = received().find(kMenuPrompt, cursor_);
      size_t pause = std::min(received().find(kPausePrompt, cursor_), received().find(kMorePrompt, cursor_));
      if (pause < menu) {
        cursor_ = pause + 1;  // past this prompt's start, so it is not found again
        Send("\r");
        continue;
      }
      if (menu != std::string::npos) {
        cursor_ = menu + std::string(kMenuPrompt).size();
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Pump(2);
    }
  }
  // The graphics question (plain text), the name and the password, up to the menu.
  bool LogIn(const std::string& name, const std::string& password) {
    return Reply(kGraphicsPrompt, "N") && Reply(kNamePrompt, name) && Reply(kPasswordPrompt, password) &&
           ToMenuPrompt();
  }
  bool WaitClosed(int timeout_ms = 5000) { return caller_.WaitClosed(timeout_ms); }

 private:
  // Reads whatever arrives for a while; a closed connection returns at once, hence
  // the sleep.
  void Pump(int ms) {
    caller_.Drain(ms);
    if (caller_.closed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  TcpCaller caller_;
  size_t cursor_ = 0;
};

// Appends the records to ZUN.USR and their lines to Users.Idx, numbered on from the
// records already there; one write per file, so thousands of callers cost nothing.
inline void AppendUsers(const BoardDir& dir, const std::vector<UserRecord>& users) {
  std::string file = dir.Read("ZUN.USR");
  std::string index = dir.Read("Users.Idx");
  for (const UserRecord& u : users) {
    uint8_t bytes[kUserRecordSize] = {};
    PackUser(u, bytes);
    file.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    std::string number = std::to_string(file.size() / kUserRecordSize);
    index += number + std::string(10 - number.size(), ' ') + u.Name + "\r\n";
  }
  dir.Write("ZUN.USR", file);
  dir.Write("Users.Idx", index);
}

// Lines of a text that end in CR LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace multinode
}  // namespace zun
