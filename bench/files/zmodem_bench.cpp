// ZMODEM download throughput through the node against sz straight on the line.
//
// Through the node: a starter board with the file in its download area, zun on a
// zunmodem line, and a raw TCP caller that logs in, asks for the file with the Zmodem
// protocol (the board's ZMS.BAT: sz -b -q) and runs rz -b -q on the call. The bytes go
// sz -> the node's bridge -> the serial driver and the emulated UART -> zunmodem -> TCP.
// Straight: the same zunmodem line with zunline running sz (after answering the call
// as a node would) on the line's UART side, and the same rz at the caller.
// Each figure is the file's size over rz's wall time, from its start to its end; the
// received file is compared byte for byte.
//   bench_zmodem [MEGABYTES=20]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "line_answer.h"
#include "modem_harness.h"
#include "multinode_harness.h"
#include "node_harness.h"
#include "raw_caller.h"
#include "bench_caller.h"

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
constexpr int kTransferTimeoutMs = 300000;

// The caller's minutes: a day's time to spare, as the estimate of a 20 MB file at
// 19200 bps is 213 minutes.
constexpr int16_t kMinutesLeft = 900;

// Every byte value, ZMODEM's escaped ones (CAN, XON, XOFF, DLE) among them.
std::string BinaryData(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = char(i < 256 ? i : (x >> 16) & 0xFF);
  }
  return bytes;
}

bool Fail(const std::string& why, const std::string& detail = "") {
  std::fprintf(stderr, "bench_zmodem: %s\n%s%s", why.c_str(), detail.c_str(), detail.empty() ? "" : "\n");
  return false;
}

// rz at the caller, into the empty directory; true when the file arrived whole.
bool ReceiveWithRz(RawCaller& caller, const BoardDir& dir, const std::string& into, const std::string& data,
                   double& seconds) {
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

// sz run by zunline on the line, the caller's rz at the other end.
bool Straight(const BoardDir& dir, const multinode::ModemLines& bank, const std::string& self,
              const std::string& data, double& seconds) {
  std::string socket = bank.Com(1).substr(5);  // after "line:"
  LineProgram zunline({BinaryPath("src/modem/zunline"), socket, "--", self, kAnswerThenRun, "sz", "-b", "-q",
                       "--", dir.File(std::string("FILES/") + kFileName)},
                      dir.File("zunline.log"));
  RawCaller caller;
  if (!caller.Dial(bank.port())) return Fail("no line answered zunline's call", dir.Read("zunmodem.log"));
  if (!caller.Expect(kAnsweredMarker, 15000)) return Fail("zunline's program never answered", dir.Read("zunline.log"));
  if (!ReceiveWithRz(caller, dir, "straight", data, seconds)) return false;
  int code = zunline.Wait(10000);
  caller.HangUp();
  if (code != 0) return Fail("zunline ended with " + std::to_string(code), dir.Read("zunline.log"));
  return true;
}

// The caller logs in, asks for the file with Zmodem, receives it and logs off.
bool ThroughTheNode(const BoardDir& dir, const multinode::ModemLines& bank, const std::string& data,
                    double& seconds) {
  NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com(1)}, {"ZUN_CLOCK", kClock}});
  if (!node.WaitForText("Ready for calls", 15000)) return Fail("the node is not waiting for calls", node.Screen());
  RawCaller caller;
  if (!caller.Dial(bank.port())) return Fail("the node's line did not ring", dir.Read("zunmodem.log"));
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
    } else if (caller.fd() < 0 || !node.Running()) {
      logged_in = false;
    }
  }
  if (!logged_in) return Fail("the login did not reach the menu; the caller got:", caller.received());
  caller.Send(std::string("D ") + kFileName + "\r");
  if (!caller.Expect(kProtocolPrompt)) return Fail("no protocol question; the caller got:", caller.received());
  caller.Send("Z\r");
  if (!caller.Expect(kStartNow)) return Fail("the transfer was not announced; the caller got:", caller.received());
  if (!ReceiveWithRz(caller, dir, "through-node", data, seconds)) return false;
  if (!caller.Expect(kDownloadDone, 15000)) return Fail("no download-done prompt", node.Screen());
  if (!caller.Expect(multinode::kMenuPrompt)) return Fail("no menu after the download", node.Screen());
  caller.Send("G\r");
  if (!node.WaitForText("Ready for calls", 15000)) return Fail("the node did not take the next call", node.Screen());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kAnswerThenRun) return AnswerThenRun(argv + 2);
  long megabytes = argc > 1 ? std::clamp(std::atol(argv[1]), 1L, 200L) : 20;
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
  multinode::AppendUsers(dir, {BenchCaller(kCallerName, kCallerPassword, kToday, kMinutesLeft)});
  const std::string data = BinaryData(size_t(megabytes) << 20);
  dir.Write(std::string("FILES/") + kFileName, data);

  multinode::ModemLines bank(dir.path(), 1);
  double straight = 0, node = 0;
  if (!Straight(dir, bank, self, data, straight)) return 1;
  if (!ThroughTheNode(dir, bank, data, node)) return 1;
  double mb = double(data.size()) / (1 << 20);
  std::printf(
      "ZMODEM download of %ld MiB (%zu bytes), rz -b -q at a raw TCP caller through zunmodem (CONNECT 19200,\n"
      "no pacing toward the caller), file compared byte for byte; wall time of rz from start to end:\n"
      "  sz through the node (ZMS.BAT, the bridge, driver, UART): %7.2f s  %8.0f KiB/s\n"
      "  sz straight on the line (zunline):                       %7.2f s  %8.0f KiB/s\n"
      "  ratio node / straight: %.4f (straight on the line is %.0f times as fast)\n",
      megabytes, data.size(), node, mb * 1024 / node, straight, mb * 1024 / straight, straight / node,
      node / straight);
  return 0;
}
