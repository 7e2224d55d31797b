// Login time of a caller who is the last of 9,999 records: a starter board whose
// ZUN.USR and Users.Idx hold 9,999 callers, one node on a zunmodem line, and a raw TCP
// caller that answers the graphics question, its name and its password the moment
// each prompt arrives. Each call is timed from the caller's first byte (the node has
// read CONNECT and begun the login) to the first menu prompt; the median, fastest and
// slowest of the calls are printed.
//   bench_login [CALLS=7] [RECORDS=9999]   (RECORDS 2-9999, for comparison)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modem_harness.h"
#include "multinode_harness.h"
#include "node_harness.h"
#include "bench_caller.h"

namespace {

using Clock = std::chrono::steady_clock;
using zun::multinode::kGraphicsPrompt;
using zun::multinode::kMenuPrompt;
using zun::multinode::kMorePrompt;
using zun::multinode::kNamePrompt;
using zun::multinode::kPasswordPrompt;
using zun::multinode::kPausePrompt;

constexpr int kMaxRecords = 9999;
constexpr const char* kCallerName = "ZACHARY LASTCALLER";
constexpr const char* kCallerPassword = "QUICKSILVER";
constexpr const char* kClock = "2026-12-22T10:00:00";
constexpr const char* kToday = "12-22-26";

struct CallTimes {
  double from_first_byte_ms = 0;
  double from_dial_ms = 0;
  int pauses = 0;  // pause or More prompts the caller had to answer
};

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int Dial(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

void Send(int fd, const std::string& text) {
  if (write(fd, text.data(), text.size()) < 0) std::perror("write");
}

// One call: the login answered as fast as the prompts come, then the log-off.
bool TimedCall(int port, CallTimes& times) {
  int fd = Dial(port);
  if (fd < 0) return false;
  Clock::time_point dialled = Clock::now(), first_byte{};
  std::string got;
  size_t from = 0;  // where the next prompt is looked for
  const std::vector<std::pair<std::string, std::string>> answers = {
      {kGraphicsPrompt, "N"}, {kNamePrompt, kCallerName}, {kPasswordPrompt, kCallerPassword}};
  size_t next = 0;
  bool at_menu = false;
  Clock::time_point deadline = dialled + std::chrono::seconds(30);
  while (!at_menu) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    if (got.empty()) first_byte = Clock::now();
    got.append(buf, size_t(n));
    for (bool progress = true; progress;) {
      progress = false;
      size_t at;
      if (next < answers.size() && (at = got.find(answers[next].first, from)) != std::string::npos) {
        Send(fd, answers[next].second + "\r");
        from = at + answers[next].first.size();
        ++next;
        progress = true;
      } else if (next == answers.size() &&
                 (at = std::min(got.find(kPausePrompt, from), got.find(kMorePrompt, from))) != std::string::npos &&
                 at < got.find(kMenuPrompt, from)) {
        Send(fd, "\r");
        from = at + 1;
        ++times.pauses;
        progress = true;
      } else if (next == answers.size() && got.find(kMenuPrompt, from) != std::string::npos) {
        Clock::time_point menu = Clock::now();
        times.from_first_byte_ms = MsBetween(first_byte, menu);
        times.from_dial_ms = MsBetween(dialled, menu);
        at_menu = true;
      }
    }
  }
  if (!at_menu) {
    std::fprintf(stderr, "bench_login: no menu prompt; the caller got:\n%s\n", got.c_str());
    close(fd);
    return false;
  }
  Send(fd, "G\r");
  char buf[4096];
  for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 10000) > 0 && read(fd, buf, sizeof buf) > 0;) {
  }
  close(fd);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = argc > 1 ? std::atoi(argv[1]) : 7;
  if (calls < 1) calls = 1;
  int records = argc > 2 ? std::clamp(std::atoi(argv[2]), 2, kMaxRecords) : kMaxRecords;
  zun::BoardDir dir;
  if (zun::multinode::MakeBoard(dir, 1, "Moonbeam") != 0) {
    std::fprintf(stderr, "bench_login: zunnewboard failed\n");
    return 1;
  }
  // Record 1 is the starter board's sysop; the next ones fill the file; the caller is last.
  std::vector<zun::UserRecord> users;
  for (int k = 2; k < records; ++k)
    users.push_back(zun::BenchCaller("FILLER CALLER " + std::to_string(k), "FILLER", kToday, 600));
  users.push_back(zun::BenchCaller(kCallerName, kCallerPassword, kToday, 600));
  zun::multinode::AppendUsers(dir, users);
  if (dir.Read("ZUN.USR").size() != size_t(records) * zun::kUserRecordSize) {
    std::fprintf(stderr, "bench_login: the starter board's user file is not one record\n");
    return 1;
  }

  zun::ModemBank bank(dir.path());
  zun::NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com1()}, {"ZUN_CLOCK", kClock}});
  std::vector<double> first_byte, dial;
  int pauses = 0;
  for (int k = 0; k < calls; ++k) {
    if (!node.WaitForText("Ready for calls", 15000)) {
      std::fprintf(stderr, "bench_login: the node is not waiting for calls:\n%s\n", node.Screen().c_str());
      return 1;
    }
    CallTimes t;
    if (!TimedCall(bank.port(), t)) return 1;
    first_byte.push_back(t.from_first_byte_ms);
    dial.push_back(t.from_dial_ms);
    pauses += t.pauses;
  }
  // Each call was the last record's: its call count went up once per call.
  std::string file = dir.Read("ZUN.USR");
  zun::UserRecord last =
      zun::UnpackUser(reinterpret_cast<const uint8_t*>(file.data() + (records - 1) * zun::kUserRecordSize));
  if (last.Name != kCallerName || last.Calls != 4 + calls) {
    std::fprintf(stderr, "bench_login: record %d shows %d calls, not %d\n", records, last.Calls, 4 + calls);
    return 1;
  }
  std::string pause_note = pauses ? ", and " + std::to_string(pauses) + " pause prompt(s) answered at once" : "";
  std::printf(
      "Login of the last of %d callers, %d call(s) over zunmodem (raw TCP, CONNECT 19200, no pacing):\n"
      "  first byte to the first menu prompt: median %.1f ms (fastest %.1f, slowest %.1f)\n"
      "  included: the node's output after CONNECT: GRAPH.MEN and the graphics question, TEXT.001,\n"
      "  the name search through Users.Idx to its last line, reading the record, the password\n"
      "  check, recording the call, the login steps (welcome, statistics, new mail) and the\n"
      "  menu screen; the caller's replies (immediate, over loopback)%s.\n"
      "  excluded: the modem set-up waits and the ring (before the call is answered) and the\n"
      "  answer countdown's one-second step before the node reads CONNECT.\n"
      "  for comparison, dial to the first menu prompt (ring and countdown included): median %.1f ms\n",
      records, calls, Median(first_byte), *std::min_element(first_byte.begin(), first_byte.end()),
      *std::max_element(first_byte.begin(), first_byte.end()),
      pause_note.c_str(), Median(dial));
  return 0;
}
