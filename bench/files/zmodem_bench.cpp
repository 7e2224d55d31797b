// ZMODEM throughput through the node against the same protocol programs straight on
// the line, in both directions.
//
// Through the node: a starter board, zun on a zunmodem line, and a raw TCP caller that
// logs in and asks for a download (the board's ZMS.BAT: sz -b -q, rz -b -q at the
// caller) or offers an upload (ZMR.BAT: rz -b -q -R, sz -b -q at the caller). The bytes
// pass the node's child bridge, the serial driver and the line backend.
// Straight: the same zunmodem line with zunline running the line's side of the
// protocol (after answering the call as a node would), the same program at the caller.
// Each figure is the file's size over the caller's program's wall time, start to end;
// the file that arrived is compared byte for byte. Rounds alternate straight and
// through-the-node runs, and the ratio is taken pair by pair, so a machine whose speed
// drifts still compares like with like.
// SIZE takes a K or M suffix (KiB, MiB); SPEED is the line's connect speed; PACE=1 runs
// zunmodem and the node with ZUN_PACE=1 (bytes no faster than the line), and RATE sets
// ZUN_CLOCK_RATE for both, so a paced megabyte at 2400 bps takes minutes, not hours (the
// protocol programs' own timeouts stay in real time, which a high rate makes lenient).
// WAYS: both, down or up. CALLER: raw (a TCP caller on the raw port) or telnet (the
// caller's programs behind a telnet client in binary mode, on the telnet port).
//   bench_zmodem [SIZE=20M] [ROUNDS=5] [SPEED=19200] [PACE=0] [RATE=1] [WAYS=both] [CALLER=raw]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "caller/tcp_caller.h"
#include "line_answer.h"
#include "harness/modem_harness.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"
#include "harness/telnet_relay.h"
#include "bench_caller.h"
#include "transfer_data.h"

namespace {

namespace fs = std::filesystem;
using namespace zun;

constexpr const char* kCallerName = "ZACHARY DOWNLOADER";
constexpr const char* kCallerPassword = "QUICKSILVER";
constexpr const char* kClock = "2026-12-22T10:00:00";
constexpr const char* kToday = "12-22-26";
constexpr const char* kFileName = "BIG.BIN";
constexpr const char* kProtocolPrompt = "Protocol letter (Enter to cancel):";
constexpr const char* kStartNow = "start your transfer now (Ctrl-X five times cancels).\r\n";
constexpr const char* kDownloadDone = "Download done.";
constexpr const char* kUploadNamePrompt = "Name of the file to upload (like NAME.ZIP):";
constexpr const char* kDescribePrompt = "Chars max):";
constexpr const char* kFileListPrompt = "Add it to which file list (number):";
constexpr const char* kUploadDone = "Upload received.";
constexpr int kTransferTimeoutMs = 300000;

// The caller's minutes: a day's time to spare, as the estimate of a 20 MB file at
// 19200 bps is 213 minutes.
constexpr int16_t kMinutesLeft = 900;

bool g_telnet = false;  // CALLER=telnet

bool Fail(const std::string& why, const std::string& detail = "") {
  std::fprintf(stderr, "bench_zmodem: %s\n%s%s", why.c_str(), detail.c_str(), detail.empty() ? "" : "\n");
  return false;
}

// The caller's end of a call: a TCP connection to the raw port, or the local end of a
// telnet client's call on the telnet port.
struct Call {
  TcpCaller caller;
  std::unique_ptr<TelnetRelay> relay;

  Call() { caller.ReadExactly(); }  // the protocol program finds its first bytes in the socket
  // Calls until a line rings (a busy hunt group is called again).
  bool Dial(const ModemLines& bank) {
    if (!g_telnet) return caller.Dial(bank.port());
    for (int tries = 0; tries < 100; ++tries) {
      relay = std::make_unique<TelnetRelay>(bank.telnet_port());
      if (relay->local_fd() >= 0) {
        caller.Adopt(dup(relay->local_fd()));
        if (caller.Find("busy", 100) == std::string::npos && !caller.closed()) return true;
      }
      caller.Close();
      relay.reset();
      usleep(50000);
    }
    return false;
  }
  void Close() {
    caller.Close();
    relay.reset();
  }
};

// rz at the caller, into the empty directory; true when the file arrived whole.
bool ReceiveWithRz(TcpCaller& caller, const BoardDir& dir, const std::string& into, const std::string& data,
                   double& seconds) {
  fs::remove_all(dir.File(into));
  fs::create_directory(dir.File(into));
  ProgramRun rz = RunOnCall(caller.fd(), dir.File(into), {"rz", "-b", "-q"}, "rz.log", kTransferTimeoutMs);
  if (rz.exit_code != 0)
    return Fail("rz ended with " + std::to_string(rz.exit_code) + " in " + into, dir.Read(into + "/rz.log"));
  std::string got = dir.Read(into + "/" + kFileName);
  if (got != data)
    return Fail("rz in " + into + " received " + std::to_string(got.size()) + " bytes, not the file's " +
                std::to_string(data.size()));
  seconds = rz.seconds;
  return true;
}

// sz at the caller, sending the file from the caller's directory.
bool SendWithSz(TcpCaller& caller, const BoardDir& dir, double& seconds) {
  ProgramRun sz = RunOnCall(caller.fd(), dir.File("caller"), {"sz", "-b", "-q", kFileName}, "sz.log",
                            kTransferTimeoutMs);
  if (sz.exit_code != 0)
    return Fail("sz at the caller ended with " + std::to_string(sz.exit_code), dir.Read("caller/sz.log"));
  seconds = sz.seconds;
  return true;
}

bool SameFile(const BoardDir& dir, const std::string& path, const std::string& data) {
  std::string got = dir.Read(path);
  if (got == data) return true;
  return Fail(path + " holds " + std::to_string(got.size()) + " bytes, not the file's " +
              std::to_string(data.size()));
}

// zunline runs the line's side of the transfer (line_program), the caller's program
// runs at the other end.
bool Straight(const BoardDir& dir, const ModemLines& bank, const std::string& self,
              const std::vector<std::string>& line_program, bool upload, const std::string& data,
              double& seconds) {
  std::string socket = bank.Com(1).substr(5);  // after "line:"
  // --transfer: the line is told a protocol program runs, as the node tells it of ZMS.BAT / ZMR.BAT.
  std::vector<std::string> argv = {BinaryPath("src/modem/zunline"), "--transfer", socket, "--", self, kAnswerThenRun};
  argv.insert(argv.end(), line_program.begin(), line_program.end());
  ChildProcess zunline;
  zunline.Start(argv, ChildOptions().StderrTo(dir.File("zunline.log")));
  Call call;
  TcpCaller& caller = call.caller;
  if (!call.Dial(bank)) return Fail("no line answered zunline's call", dir.Read("zunmodem.log"));
  if (!caller.Expect(kAnsweredMarker, 15000)) return Fail("zunline's program never answered", dir.Read("zunline.log"));
  bool moved = upload ? SendWithSz(caller, dir, seconds) : ReceiveWithRz(caller, dir, "straight", data, seconds);
  if (!moved) return false;
  int code = zunline.Wait(10000);
  call.Close();
  if (code != 0) return Fail("zunline ended with " + std::to_string(code), dir.Read("zunline.log"));
  return !upload || SameFile(dir, std::string("straight-up/") + kFileName, data);
}

bool StraightDownload(const BoardDir& dir, const ModemLines& bank, const std::string& self,
                      const std::string& data, double& seconds) {
  return Straight(dir, bank, self, {"sz", "-b", "-q", "--", dir.File(std::string("FILES/") + kFileName)}, false,
                  data, seconds);
}

bool StraightUpload(const BoardDir& dir, const ModemLines& bank, const std::string& self,
                    const std::string& data, double& seconds) {
  fs::remove_all(dir.File("straight-up"));
  fs::create_directory(dir.File("straight-up"));
  return Straight(dir, bank, self, {"sh", "-c", "cd \"$0\" && exec rz -b -q", dir.File("straight-up")}, true,
                  data, seconds);
}

// The waiting screen says "Ready for calls" before the modem is set up too (and the
// set-up drops DTR): ready once the set-up has been seen to end.
// With the clock at a high rate the set-up may pass between two dumps of the screen:
// unseen for 15 s, it is over.
bool WaitUntilReady(NodeRun& node) {
  node.WaitForText("Setting up modem", 15000);
  if (!node.WaitForText("Ready for calls", 15000)) return Fail("the node is not waiting for calls", node.Screen());
  return true;
}

// The caller logs in and reaches the menu.
bool LogIn(Call& call, NodeRun& node, const ModemLines& bank) {
  TcpCaller& caller = call.caller;
  if (!call.Dial(bank)) return Fail("the node's line did not ring", "");
  bool logged_in = caller.Expect(multinode::kGraphicsPrompt, 15000);
  if (logged_in) caller.Send("N\r");
  logged_in = logged_in && caller.Expect(multinode::kNamePrompt);
  if (logged_in) caller.Send(std::string(kCallerName) + "\r");
  logged_in = logged_in && caller.Expect(multinode::kPasswordPrompt);
  if (logged_in) caller.Send(std::string(kCallerPassword) + "\r");
  // Enter at every pause or More prompt of the login steps, up to the menu.
  for (bool at_menu = false; logged_in && !at_menu;) {
    size_t menu = caller.Find(multinode::kMenuPrompt, 200);
    size_t pause = std::min(caller.Find(multinode::kPausePrompt, 0), caller.Find(multinode::kMorePrompt, 0));
    if (pause < menu) {
      caller.SkipTo(pause + 1);
      caller.Send("\r");
    } else if (menu != std::string::npos) {
      at_menu = caller.Expect(multinode::kMenuPrompt);
    } else if (caller.closed() || !node.Running()) {
      logged_in = false;
    }
  }
  if (!logged_in) return Fail("the login did not reach the menu; the caller got:", caller.received());
  return true;
}

bool LogOff(TcpCaller& caller, NodeRun& node, const char* done) {
  if (!caller.Expect(done, 15000)) return Fail(std::string("no \"") + done + "\"", node.Screen());
  if (!caller.Expect(multinode::kMenuPrompt)) return Fail("no menu after the transfer", node.Screen());
  caller.Send("G\r");
  return WaitUntilReady(node);
}

bool DownloadThroughNode(const BoardDir& dir, const ModemLines& bank, NodeRun& node,
                         const std::string& data, double& seconds) {
  Call call;
  TcpCaller& caller = call.caller;
  if (!LogIn(call, node, bank)) return false;
  caller.Send(std::string("D ") + kFileName + "\r");
  if (!caller.Expect(kProtocolPrompt)) return Fail("no protocol question; the caller got:", caller.received());
  caller.Send("Z\r");
  if (!caller.Expect(kStartNow)) return Fail("the transfer was not announced; the caller got:", caller.received());
  if (!ReceiveWithRz(caller, dir, "through-node", data, seconds)) return false;
  return LogOff(caller, node, kDownloadDone);
}

bool UploadThroughNode(const BoardDir& dir, const ModemLines& bank, NodeRun& node, int round,
                       const std::string& data, double& seconds) {
  Call call;
  TcpCaller& caller = call.caller;
  if (!LogIn(call, node, bank)) return false;
  std::string name = "UP" + std::to_string(round) + ".BIN";
  caller.Send("U\r");
  if (!caller.Expect(kUploadNamePrompt)) return Fail("no upload name question; the caller got:", caller.received());
  caller.Send(name + "\r");
  if (!caller.Expect(kDescribePrompt)) return Fail("no description question; the caller got:", caller.received());
  caller.Send("Benchmark data\r");
  if (!caller.Expect(kFileListPrompt)) return Fail("no file list question; the caller got:", caller.received());
  caller.Send("1\r");
  if (!caller.Expect(kProtocolPrompt)) return Fail("no protocol question; the caller got:", caller.received());
  caller.Send("Z\r");
  if (!caller.Expect(kStartNow)) return Fail("the upload was not announced; the caller got:", caller.received());
  if (!SendWithSz(caller, dir, seconds)) return false;
  if (!LogOff(caller, node, kUploadDone)) return false;
  return SameFile(dir, "UPLOAD/" + name, data);
}

template <typename Call>
bool WithNode(const BoardDir& dir, const ModemLines& bank, Call call) {
  NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com(1)}, {"ZUN_CLOCK", kClock}});
  return WaitUntilReady(node) && call(node);
}

struct Figures {
  std::vector<double> straight, node, ratio;  // KiB/s, KiB/s, node / straight
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintRow(const char* label, const std::vector<double>& v, const char* format) {
  std::printf("  %-36s min ", label);
  std::printf(format, *std::min_element(v.begin(), v.end()));
  std::printf("  median ");
  std::printf(format, Median(v));
  std::printf("  max ");
  std::printf(format, *std::max_element(v.begin(), v.end()));
  std::printf("\n");
}

void Print(const char* direction, const Figures& f) {
  std::printf("ZMODEM %s:\n", direction);
  PrintRow("through the node (KiB/s)", f.node, "%9.2f");
  PrintRow("straight on the line (KiB/s)", f.straight, "%9.2f");
  PrintRow("ratio node / straight, pair by pair", f.ratio, "%9.3f");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kAnswerThenRun) return AnswerThenRun(argv + 2);
  std::string size_arg = argc > 1 ? argv[1] : "20M";
  size_t size = TransferSize(size_arg);
  int rounds = argc > 2 ? int(std::clamp(std::atol(argv[2]), 1L, 50L)) : 5;
  int speed = argc > 3 ? int(std::clamp(std::atol(argv[3]), 300L, 115200L)) : 19200;
  bool paced = argc > 4 && std::string(argv[4]) == "1";
  std::string rate = argc > 5 ? argv[5] : "1";
  std::string ways = argc > 6 ? argv[6] : "both";
  g_telnet = argc > 7 && std::string(argv[7]) == "telnet";
  bool down_too = ways != "up", up_too = ways != "down";
  // zunmodem, the node and zunline all take these from here.
  if (paced) setenv("ZUN_PACE", "1", 1);
  setenv("ZUN_CLOCK_RATE", rate.c_str(), 1);
  if (std::system("command -v rz >/dev/null 2>&1 && command -v sz >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "bench_zmodem: lrzsz (rz and sz) is not installed\n");
    return 1;
  }
  std::string self = fs::canonical("/proc/self/exe").string();
  BoardDir dir;
  if (multinode::MakeBoard(dir, 1, "Moonbeam") != 0) {
    Fail("zunnewboard failed");
    return 1;
  }
  AppendUsers(dir, {BenchCaller(kCallerName, kCallerPassword, kToday, kMinutesLeft)});
  const std::string data = TransferData(size);
  dir.Write(std::string("FILES/") + kFileName, data);
  fs::create_directory(dir.File("caller"));
  dir.Write(std::string("caller/") + kFileName, data);

  ModemLines bank(dir.path(), 1, speed);
  const double kib = double(data.size()) / 1024;
  Figures down, up;
  for (int round = 1; round <= rounds; ++round) {
    double straight = 0, node_s = 0;
    if (down_too) {
      if (!StraightDownload(dir, bank, self, data, straight)) return 1;
      // A node of its own for each call, as a sysop's batch loop starts one per call.
      if (!WithNode(dir, bank, [&](NodeRun& node) { return DownloadThroughNode(dir, bank, node, data, node_s); }))
        return 1;
      down.straight.push_back(kib / straight);
      down.node.push_back(kib / node_s);
      down.ratio.push_back(straight / node_s);
    }
    if (!up_too) continue;
    if (!WithNode(dir, bank,
                  [&](NodeRun& node) { return UploadThroughNode(dir, bank, node, round, data, node_s); }))
      return 1;
    if (!StraightUpload(dir, bank, self, data, straight)) return 1;
    up.straight.push_back(kib / straight);
    up.node.push_back(kib / node_s);
    up.ratio.push_back(straight / node_s);
  }
  std::printf(
      "%s (%zu bytes) each way, %d rounds; a %s caller through zunmodem (CONNECT %d, %s, clock rate %s),\n"
      "the file compared byte for byte; the caller's program's wall time from start to end. Through the node:\n"
      "ZMS.BAT / ZMR.BAT on the caller's line. Straight: zunline running sz / rz on the same line.\n",
      size_arg.c_str(), data.size(), rounds, g_telnet ? "telnet (binary)" : "raw TCP", speed, paced ? "paced" : "no pacing", rate.c_str());
  if (down_too) Print("download (sz at the board, rz at the caller)", down);
  if (up_too) Print("upload (sz at the caller, rz at the board)", up);
  return 0;
}
