// Login time of a caller who is the last of 9,999 records: a starter board whose
// ZUN.USR and Users.Idx hold 9,999 callers, one node on a zunmodem line, and a raw TCP
// caller that answers the graphics question, its name and its password the moment
// each prompt arrives. Each call is timed from the caller's first byte (the node has
// read CONNECT and begun the login) to the first menu prompt; the median, fastest and
// slowest of the calls are printed.
// The reference is the same caller's login on a board of two records, called in turn
// with the big board in the same run; the ratio of the medians is the figure.
//   bench_login [CALLS=7] [RECORDS=9999]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/modem_harness.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"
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

// A starter board whose ZUN.USR and Users.Idx hold `records` callers, the benchmark
// caller last, with its modem bank and node.
struct Board {
  zun::BoardDir dir;
  int records = 0;
  std::unique_ptr<zun::ModemBank> bank;
  std::unique_ptr<zun::NodeRun> node;
  std::vector<double> first_byte, dial;
  int pauses = 0;
};

bool SetUp(Board& b, int records) {
  b.records = records;
  if (zun::multinode::MakeBoard(b.dir, 1, "Moonbeam") != 0) {
    std::fprintf(stderr, "bench_login: zunnewboard failed\n");
    return false;
  }
  // Record 1 is the starter board's sysop; the next ones fill the file; the caller is last.
  std::vector<zun::UserRecord> users;
  for (int k = 2; k < records; ++k)
    users.push_back(zun::BenchCaller("FILLER CALLER " + std::to_string(k), "FILLER", kToday, 600));
  users.push_back(zun::BenchCaller(kCallerName, kCallerPassword, kToday, 600));
  zun::AppendUsers(b.dir, users);
  if (b.dir.Read("ZUN.USR").size() != size_t(records) * zun::kUserRecordSize) {
    std::fprintf(stderr, "bench_login: the starter board's user file is not one record\n");
    return false;
  }
  b.bank = std::make_unique<zun::ModemBank>(b.dir.path());
  b.node = std::make_unique<zun::NodeRun>(
      b.dir, std::vector<std::string>{"1"},
      std::map<std::string, std::string>{{"ZUN_COM1", b.bank->Com1()}, {"ZUN_CLOCK", kClock}});
  return true;
}

bool OneCall(Board& b) {
  if (!b.node->WaitForText("Ready for calls", 15000)) {
    std::fprintf(stderr, "bench_login: the node is not waiting for calls:\n%s\n", b.node->Screen().c_str());
    return false;
  }
  CallTimes t;
  if (!TimedCall(b.bank->port(), t)) return false;
  b.first_byte.push_back(t.from_first_byte_ms);
  b.dial.push_back(t.from_dial_ms);
  b.pauses += t.pauses;
  return true;
}

// Each call was the last record's: its call count went up once per call.
bool CallsCounted(const Board& b, int calls) {
  std::string file = b.dir.Read("ZUN.USR");
  zun::UserRecord last =
      zun::UnpackUser(reinterpret_cast<const uint8_t*>(file.data() + (b.records - 1) * zun::kUserRecordSize));
  if (last.Name == kCallerName && last.Calls == 4 + calls) return true;
  std::fprintf(stderr, "bench_login: record %d shows %d calls, not %d\n", b.records, last.Calls, 4 + calls);
  return false;
}

void PrintFigures(const Board& b) {
  const std::vector<double>& f = b.first_byte;
  std::printf("  %4d callers: first byte to the first menu prompt: min %6.2f  median %6.2f  max %6.2f ms\n",
              b.records, *std::min_element(f.begin(), f.end()), Median(f), *std::max_element(f.begin(), f.end()));
}

}  // namespace

int main(int argc, char** argv) {
  int calls = argc > 1 ? std::atoi(argv[1]) : 7;
  if (calls < 1) calls = 1;
  int records = argc > 2 ? std::clamp(std::atoi(argv[2]), 3, kMaxRecords) : kMaxRecords;
  // The reference: the same caller on a board of two records (the sysop and the caller).
  Board big, small;
  if (!SetUp(big, records) || !SetUp(small, 2)) return 1;
  for (int k = 0; k < calls; ++k)
    if (!OneCall(big) || !OneCall(small)) return 1;
  if (!CallsCounted(big, calls) || !CallsCounted(small, calls)) return 1;
  int pauses = big.pauses + small.pauses;
  std::string pause_note = pauses ? ", and " + std::to_string(pauses) + " pause prompt(s) answered at once" : "";
  std::printf(
      "Login of the last of %d callers against the same login on a board of 2, %d call(s) each in turn over\n"
      "zunmodem (raw TCP, CONNECT 19200, no pacing):\n",
      records, calls);
  PrintFigures(big);
  PrintFigures(small);
  std::printf(
      "  ratio of the medians: %.2fx (goal at most 1.3x)\n"
      "  included: the node's output after CONNECT: GRAPH.MEN and the graphics question, TEXT.001,\n"
      "  the name search through Users.Idx to its last line, reading the record, the password\n"
      "  check, recording the call, the login steps (welcome, statistics, new mail) and the\n"
      "  menu screen; the caller's replies (immediate, over loopback)%s.\n"
      "  excluded: the modem set-up waits and the ring (before the call is answered) and the\n"
      "  answer countdown's one-second step before the node reads CONNECT.\n"
      "  for comparison, dial to the first menu prompt (ring and countdown included), %d callers: median %.1f ms\n",
      Median(big.first_byte) / Median(small.first_byte), pause_note.c_str(), records, Median(big.dial));
  return 0;
}
