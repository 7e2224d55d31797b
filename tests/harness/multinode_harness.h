// Several nodes on one board, called over one zunmodem: a modem bank with a line per
// node behind one raw TCP port (ModemLines), a starter board whose sysop password is
// known, and a TCP caller's dialogue read in order.
#pragma once
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "harness/modem_harness.h"
#include "harness/node_harness.h"
#include "harness/sample_callers.h"
#include "harness/starter_texts.h"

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

// A TCP caller's dialogue with the starter board, read in order (TcpCaller's cursor):
// a prompt asked a second time is waited for afresh.
class Dialogue {
 public:
  explicit Dialogue(int port) : caller_(port) {}
  bool connected() const { return caller_.connected(); }
  void Send(const std::string& bytes) { caller_.Send(bytes); }
  const std::string& received() const { return caller_.received(); }
  // What arrived after the last expected text.
  std::string Unread() const { return caller_.Unread(); }

  bool Expect(const std::string& text, int timeout_ms = 5000) { return caller_.Expect(text, timeout_ms); }
  // As Expect, giving what came between the last expected text and this one.
  bool ReadUpTo(const std::string& text, std::string& before, int timeout_ms = 5000) {
    size_t start = received().size() - Unread().size();
    size_t at = caller_.Find(text, timeout_ms);
    if (at == std::string::npos) return false;
    before = received().substr(start, at - start);
    caller_.SkipTo(at + text.size());
    return true;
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
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                         .count());
      int which = caller_.ExpectAny({kMenuPrompt, kPausePrompt, kMorePrompt}, std::max(left, 0));
      if (which <= 0) return which == 0;
      Send("\r");
    }
  }
  // The graphics question (plain text), the name and the password, up to the menu.
  bool LogIn(const std::string& name, const std::string& password) {
    return Reply(kGraphicsPrompt, "N") && Reply(kNamePrompt, name) && Reply(kPasswordPrompt, password) &&
           ToMenuPrompt();
  }
  bool WaitClosed(int timeout_ms = 5000) { return caller_.WaitClosed(timeout_ms); }

 private:
  TcpCaller caller_;
};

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
