// One board on two runners, as on two machines sharing its directory: the first runs
// zunmodem and node 1 and serves the other lines over TCP (TLS on the line key), the
// second runs nodes 2 and 3 on lines taken from it. Callers reach all three through the
// first one's port; node messages cross between the runners' nodes; a peer without the
// key is refused; a TCP line cut mid-call hangs that call up and its node takes the
// line back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "login_board.h"
#include "harness/multinode_harness.h"
#include "harness/sample_callers.h"
#include "runner_harness.h"

namespace zun {
namespace {

using namespace starter_texts;
using login_test::Caller;
using multinode::Dialogue;
using multinode::kNodeMessagePrompt;
using multinode::kNodePrompt;
using multinode::kSentText;
using runner_test::BoardRunner;

// A TCP relay between the second runner's nodes and the line service that the test can
// cut, as a network that fails: every connection through it is closed at once (no TLS
// goodbye), and new ones are taken again.
class CuttableRelay {
 public:
  explicit CuttableRelay(int target_port) : target_(target_port) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, 8);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~CuttableRelay() {
    stop_ = true;
    thread_.join();
    Cut();
    close(listen_);
  }
  int port() const { return port_; }
  void Cut() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [a, b] : pairs_) {
      close(a);
      close(b);
    }
    pairs_.clear();
  }

 private:
  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [a, b] : pairs_) {
          fds.push_back({a, POLLIN, 0});
          fds.push_back({b, POLLIN, 0});
        }
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (fds[0].revents & POLLIN) Accept();
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        for (size_t k = 0; k < pairs_.size(); ++k) {
          auto [a, b] = pairs_[k];
          if (fds[i].fd != a && fds[i].fd != b) continue;
          int from = fds[i].fd, to = from == a ? b : a;
          char buf[65536];
          ssize_t n = recv(from, buf, sizeof buf, MSG_DONTWAIT);
          if (n == 0 || (n < 0 && errno != EAGAIN)) {
            close(a);
            close(b);
            pairs_.erase(pairs_.begin() + long(k));
          } else if (n > 0) {
            for (ssize_t off = 0; off < n;) {
              ssize_t w = send(to, buf + off, size_t(n - off), MSG_NOSIGNAL);
              if (w <= 0) break;
              off += w;
            }
          }
          break;
        }
      }
    }
  }
  void Accept() {
    int in = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (in < 0) return;
    int out = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(target_));
    if (connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(in);
      close(out);
      return;
    }
    pairs_.emplace_back(in, out);
  }
  int target_, port_ = 0, listen_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::pair<int, int>> pairs_;
  std::thread thread_;
};

std::string Slurp(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fd);
  return text;
}

class SpreadBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(multinode::MakeBoard(dir, 3, "Moonbeam"), 0);
    AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
    AddCaller(dir, Caller("MARY ROE", "SECRET", 20));
  }

  std::string Screen(int n) const { return Slurp(dir.File("lines/screen" + std::to_string(n) + ".txt")); }
  bool NodeWaits(int n) const {
    return WaitUntil([&] { return Screen(n).find("Ready for calls") != std::string::npos; }, 30000);
  }
  std::string ModemLogText() const { return Slurp(dir.File("zunmodem.log")); }

  // The first runner: zunmodem, node 1, lines 2 and 3 served on service_port.
  std::unique_ptr<BoardRunner> StartServing() {
    auto r = std::make_unique<BoardRunner>(
        dir,
        std::vector<std::string>{"--nodes", "3", "--run-nodes", "1", "--no-console", "--serve-lines",
                                 "127.0.0.1:" + std::to_string(service_port), "--modem", "--per-address=0",
                                 "--modem", "--rate=0", "--modem", "--connections-per-address=0"},
        env);
    EXPECT_TRUE(r->WaitForLog("Node 1: starting", 20000)) << r->Log();
    return r;
  }
  std::unique_ptr<BoardRunner> StartTaking(int port) {
    return std::make_unique<BoardRunner>(
        dir, std::vector<std::string>{"--nodes", "3", "--run-nodes", "2-3", "--lines-from",
                                      "127.0.0.1:" + std::to_string(port)},
        env);
  }
  std::unique_ptr<Dialogue> Call(int port, const std::string& name) {
    auto caller = std::make_unique<Dialogue>(port);
    EXPECT_TRUE(caller->LogIn(name, name == "SYSOP" ? "Moonbeam" : "SECRET")) << name << ":\n" << caller->received();
    return caller;
  }
  void SendNodeMessage(Dialogue& from, int node, const std::string& text) {
    from.Send("N\r");
    ASSERT_TRUE(from.Reply(kNodePrompt, std::to_string(node)));
    ASSERT_TRUE(from.Reply(kNodeMessagePrompt, text));
    ASSERT_TRUE(from.Expect(kSentText)) << from.received();
    ASSERT_TRUE(from.ToMenuPrompt());
  }
  void ExpectNodeMessage(Dialogue& to, const std::string& from_name, int from_node, const std::string& text) {
    // Shown at the receiver's next prompt (which may have come already).
    to.Send("\r");
    ASSERT_TRUE(to.Expect(kMenuPrompt, 10000)) << to.received();
    const std::string& shown = to.received();
    EXPECT_NE(shown.find("Message from " + from_name + " on Node #" + std::to_string(from_node) + ":\r\n> " + text),
              std::string::npos)
        << shown;
  }

  BoardDir dir;
  int service_port = FreePort();
  std::map<std::string, std::string> env{{"ZUN_CLOCK", "2026-12-22T10:00:00"}, {"ZUN_CLOCK_RATE", "4"},
                                         {"ZUNRUN_WATCHDOG", "0"}};
};

TEST_F(SpreadBoard, CallersOnAllThreeNodesOfTwoRunnersSendEachOtherNodeMessages) {
  auto serving = StartServing();
  auto taking = StartTaking(service_port);
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(NodeWaits(n)) << "node " << n << ":\n" << Screen(n) << serving->Log();
  struct stat key{};
  ASSERT_EQ(stat(dir.File("zunmodem_line_key").c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 077, 0u);

  // The hunt group gives each call the first free line: node 1, then 2 and 3 over TCP.
  auto sysop = Call(serving->port(), "SYSOP");
  auto john = Call(serving->port(), "JOHN DOE");
  auto mary = Call(serving->port(), "MARY ROE");
  SendNodeMessage(*sysop, 2, "From the modem bank's machine");
  SendNodeMessage(*mary, 1, "From the other machine");
  SendNodeMessage(*john, 3, "Between two remote nodes");
  ExpectNodeMessage(*john, "SYSOP", 1, "From the modem bank's machine");
  ExpectNodeMessage(*sysop, "MARY ROE", 3, "From the other machine");
  ExpectNodeMessage(*mary, "JOHN DOE", 2, "Between two remote nodes");
  std::string log = ModemLogText();
  EXPECT_NE(log.find("took line line2"), std::string::npos) << log;
  EXPECT_NE(log.find("took line line3"), std::string::npos) << log;

  // A runner whose key is not the board's is refused and logged; so is a wrong line, a
  // line this runner keeps to itself.
  dir.Write("other.key", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n");
  chmod(dir.File("other.key").c_str(), 0600);
  struct Case {
    std::string key, line, refusal;
  } cases[] = {{dir.File("other.key"), "line2", "refused: binder does not verify"},
               {dir.File("zunmodem_line_key"), "line1", "refused: line line1 is not offered here"}};
  for (const Case& c : cases) {
    int code = RunQuietly({"/usr/bin/env", "ZUN_LINE_KEY=" + c.key, BinaryPath("src/modem/zunline"),
                           "tls:127.0.0.1:" + std::to_string(service_port) + "/" + c.line, "--", "/bin/true"},
                          dir.path());
    EXPECT_NE(code, 0) << c.line;
    EXPECT_TRUE(WaitUntil([&] { return ModemLogText().find(c.refusal) != std::string::npos; }, 5000))
        << ModemLogText();
  }
  // A node that ends (here to read its configuration again once its caller has gone)
  // says goodbye on its line, so a caller on line would stay on through the restart as
  // on one machine: no connection taken for broken, and the line is taken again.
  sysop.reset();
  john.reset();
  mary.reset();
  ASSERT_EQ(RunQuietly({"/bin/sh", std::string(ZUN_SOURCE_DIR) + "/tools/zunrun", "--reload"}, dir.path()), 0);
  EXPECT_TRUE(WaitUntil([&] {
    std::string text = ModemLogText();
    size_t gone = text.find("let line line2 go");
    return gone != std::string::npos && text.find("took line line2", gone) != std::string::npos;
  }, 30000)) << ModemLogText() << taking->Log();
  EXPECT_EQ(ModemLogText().find("the connection broke"), std::string::npos) << ModemLogText();
  EXPECT_EQ(taking->Stop(20000), 0) << taking->Log();
  EXPECT_EQ(serving->Stop(20000), 0);
}

TEST_F(SpreadBoard, ATcpLineCutMidCallHangsTheCallUpAndItsNodeTakesTheLineBack) {
  auto serving = StartServing();
  CuttableRelay network(service_port);
  auto taking = StartTaking(network.port());
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(NodeWaits(n)) << "node " << n << ":\n" << Screen(n) << taking->Log();
  auto sysop = Call(serving->port(), "SYSOP");  // node 1, on this machine
  auto john = Call(serving->port(), "JOHN DOE");  // node 2, over the relay
  network.Cut();
  EXPECT_TRUE(john->WaitClosed(15000)) << john->received();
  EXPECT_TRUE(WaitUntil([&] { return ModemLogText().find("line line2: the connection broke; DTR dropped") !=
                                     std::string::npos; }, 15000))
      << ModemLogText();
  // Node 1's call was never on the network: it goes on.
  sysop->Send("\r");
  EXPECT_TRUE(sysop->Expect(kMenuPrompt, 10000)) << sysop->received();
  // Nodes 2 and 3 dial their lines again and answer calls as before.
  EXPECT_TRUE(WaitUntil([&] {
    std::string log = ModemLogText();
    size_t cut = log.find("the connection broke");
    return cut != std::string::npos && log.find("took line line2", cut) != std::string::npos &&
           log.find("took line line3", cut) != std::string::npos;
  }, 40000)) << ModemLogText() << taking->Log();
  ASSERT_TRUE(NodeWaits(2)) << Screen(2);
  auto again = Call(serving->port(), "JOHN DOE");
  again->Send("W\r");
  EXPECT_TRUE(again->Expect("Using the menus", 10000)) << again->received();
  EXPECT_EQ(taking->Stop(20000), 0) << taking->Log();
  EXPECT_EQ(serving->Stop(20000), 0);
}

}  // namespace
}  // namespace zun
