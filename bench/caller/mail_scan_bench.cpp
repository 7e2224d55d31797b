// The new-mail summary and the read prompt's Y scan over a base of 30,000 messages as a
// caller on zunmodem's raw port sees them, against reading the base's files in this
// process in the same run. A starter board whose base 0 holds the messages (a few to
// or from the caller, every 101st killed, every 67th private between two others), one
// node on a zunmodem line, the benchmark caller at the main menu. Each round:
//   - at the read prompt "1" and Q, so LastRead is 1;
//   - the summary: "M 0" (menu code 12) walks messages 2-30,000; timed from the
//     arrival of "Looking for new mail in" to the arrival of the count line, and from
//     the command's Enter to the count line (the base's title screen included);
//   - the scan: at the read prompt "Y", Enter at each of the caller's messages it
//     stops at, timed from the Y's Enter to the arrival of the "Quit" prompt at the end
//     of the base: 29,999 messages, a turning mark for each one passed over.
// References: M0.MES read whole (what the summary needs), and M0.MES and M0.TXT read
// whole (what the scan needs), each with one read of each file.
//   bench_mail_scan [ROUNDS=5]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_caller.h"
#include "big_base.h"
#include "menu_login.h"
#include "harness/modem_harness.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"
#include "harness/starter_texts.h"

namespace {

using namespace zun;

constexpr const char* kCallerName = "JOHN DOE";
constexpr const char* kCallerPassword = "QUICKSILVER";
constexpr const char* kClock = "2026-12-22T10:00:00";
constexpr const char* kToday = "12-22-26";
constexpr const char* kLooking = "Looking for new mail in";
constexpr const char* kCountLine = "New messages     :";

double MsBetween(BenchClock::time_point a, BenchClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

bool Fail(const std::string& why, const TcpCaller& caller) {
  std::fprintf(stderr, "bench_mail_scan: %s; the caller got:\n%s\n", why.c_str(), caller.received().c_str());
  return false;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Reads the files whole, one read each; the milliseconds it took.
double ReadWhole(const std::vector<std::string>& paths) {
  BenchClock::time_point start = BenchClock::now();
  size_t total = 0;
  std::vector<char> bytes;
  for (const std::string& path : paths) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    total += std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  double ms = MsBetween(start, BenchClock::now());
  return total ? ms : -1;
}

bool ToMenu(TcpCaller& caller) { return caller.Expect(starter_texts::kMenuPrompt, 15000); }

// LastRead 1: message 1 read at the read prompt, then Q.
bool SetLastReadToOne(TcpCaller& caller) {
  caller.Send("R\r");
  if (caller.ExpectAny({"[+]: ", "Quit: "}) < 0) return Fail("no read prompt", caller);
  caller.Send("1\r");
  if (!caller.Expect("2[+]: ")) return Fail("message 1 was not read", caller);
  caller.Send("Q\r");
  return ToMenu(caller) || Fail("no menu after the read prompt", caller);
}

bool Summary(TcpCaller& caller, const ExpectedMail& expected, double& walk_ms, double& command_ms) {
  BenchClock::time_point sent = BenchClock::now(), looking, counted;
  caller.Send("M 0\r");
  if (!caller.ExpectAt(kLooking, looking)) return Fail("no summary", caller);
  std::string count_line = std::string(kCountLine) + " " + std::to_string(expected.count - 1) + "\r\n";
  if (!caller.ExpectAt(count_line, counted, 30000)) return Fail("no count line \"" + count_line + "\"", caller);
  walk_ms = MsBetween(looking, counted);
  command_ms = MsBetween(sent, counted);
  for (int seen; (seen = caller.ExpectAny({starter_texts::kMenuPrompt, starter_texts::kPausePrompt})) != 0;) {
    if (seen < 0) return Fail("no menu after the summary", caller);
    caller.Send("\r");
  }
  caller.Clear();
  return true;
}

bool Scan(TcpCaller& caller, const ExpectedMail& expected, double& scan_ms) {
  caller.Send("R\r");
  if (!caller.Expect("2[+]: ")) return Fail("no read prompt at 2", caller);
  caller.Clear();
  BenchClock::time_point sent = BenchClock::now(), quit;
  caller.Send("Y\r");
  int stops = 0;
  for (int seen; (seen = caller.ExpectAny({"[Y]: ", "Quit: "}, 30000)) != 1;) {
    if (seen < 0) return Fail("the scan did not reach the end", caller);
    ++stops;
    caller.Send("\r");
  }
  quit = BenchClock::now();
  scan_ms = MsBetween(sent, quit);
  size_t marks = Count(caller.received(), "\b\b\b\\/\\") + Count(caller.received(), "\b\b\b/\\/");
  long passed = (expected.walked - 1) - expected.own;
  if (long(marks) != passed || stops != expected.own)
    return Fail("the scan sent " + std::to_string(marks) + " marks (not " + std::to_string(passed) + ") and stopped " +
                    std::to_string(stops) + " times (not " + std::to_string(expected.own) + ")",
                caller);
  caller.Clear();
  caller.Send("Q\r");
  return ToMenu(caller) || Fail("no menu after the scan", caller);
}

void PrintLine(const char* what, const std::vector<double>& ms) {
  std::printf("  %-52s min %8.2f  median %8.2f  max %8.2f ms\n", what, Smallest(ms), Median(ms), Largest(ms));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  BoardDir dir;
  if (multinode::MakeBoard(dir, 1, "Moonbeam") != 0) {
    std::fprintf(stderr, "bench_mail_scan: zunnewboard failed\n");
    return 1;
  }
  AppendUsers(dir, {BenchCaller(kCallerName, kCallerPassword, kToday, 900)});
  BigBase spec;
  spec.caller = kCallerName;
  spec.to_caller = {4000, 11000, 17501, 24002, 29990};
  spec.from_caller = {8003, 21004};
  ExpectedMail expected =
      WriteBigBase([&](const std::string& name, const std::string& bytes) { dir.Write(name, bytes); }, 0, spec, 20);
  ModemLines bank(dir.path(), 1);
  NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com(1)}, {"ZUN_CLOCK", kClock}});
  if (!node.WaitForText("Ready for calls", 15000)) {
    std::fprintf(stderr, "bench_mail_scan: the node is not waiting for calls:\n%s\n", node.Screen().c_str());
    return 1;
  }
  TcpCaller caller;
  if (!caller.Dial(bank.port()) || !LogInToMenu(caller, node, kCallerName, kCallerPassword)) return 1;
  std::vector<double> walk, command, scan, read_headers, read_both;
  for (int r = 0; r < rounds; ++r) {
    double w = 0, c = 0, s = 0;
    if (!SetLastReadToOne(caller) || !Summary(caller, expected, w, c) || !Scan(caller, expected, s)) return 1;
    walk.push_back(w), command.push_back(c), scan.push_back(s);
    read_headers.push_back(ReadWhole({dir.File("M0.MES")}));
    read_both.push_back(ReadWhole({dir.File("M0.MES"), dir.File("M0.TXT")}));
  }
  caller.Send("G\r");
  std::printf("New-mail summary and Y scan over %d messages as a raw caller over zunmodem sees them, %d rounds:\n",
              spec.count, rounds);
  PrintLine("summary, \"Looking for new mail\" to the count line:", walk);
  PrintLine("summary, the command's Enter to the count line:", command);
  PrintLine("reference: M0.MES read whole:", read_headers);
  PrintLine("Y scan, the Y's Enter to the Quit prompt:", scan);
  PrintLine("reference: M0.MES and M0.TXT read whole:", read_both);
  std::printf("  goals: the summary at most 10 ms, the scan at most 300 ms; ratios of the medians: summary %.0fx, "
              "scan %.0fx\n",
              Median(walk) / Median(read_headers), Median(scan) / Median(read_both));
  return 0;
}
