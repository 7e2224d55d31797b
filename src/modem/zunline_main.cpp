// zunline [--transfer] PATH -- PROGRAM [ARGS...]: runs PROGRAM with stdin and stdout on zunmodem
// line PATH, as the sysop's batch loop does between two node runs. It connects as the
// line's UART with DTR and RTS raised and leaves them so when it ends (the call stays
// up for the node that follows). PROGRAM sees the modem as the node does: in command
// mode it may send AT commands. Exit code: PROGRAM's (128 + signal when one ended
// it); 125 for zunline's own trouble, 126 or 127 when PROGRAM cannot be run.
// --transfer: PROGRAM is a file transfer (sz, rz ...): the modem bank is told, as the
// node tells it for its protocol programs, so a UTF-8 or web caller's character
// translation steps aside and the program's bytes pass as they are.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lineproto/line_client.h"
#include "pc/child_bridge.h"

namespace {

constexpr int kOwnFailure = 125;
volatile sig_atomic_t g_child_pid = -1;

void ForwardSignal(int sig) {
  if (g_child_pid > 0) kill(-g_child_pid, sig);
}

int Usage(const char* why) {
  std::fprintf(stderr, "zunline: %s\nusage: zunline [--transfer] PATH -- PROGRAM [ARGS...]\n", why);
  return kOwnFailure;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zun;
  bool transfer = argc > 1 && std::string(argv[1]) == "--transfer";
  if (transfer) --argc, ++argv;
  if (argc < 4 || std::string(argv[2]) != "--") return Usage("expected a line path, --, and a program");
  std::string path = argv[1];
  std::vector<std::string> program(argv + 3, argv + argc);

  signal(SIGPIPE, SIG_IGN);
  LineClient client;
  std::string error;
  // The UART zunline stands for runs at the top speed, so CONNECT is the line's own.
  LineSettings settings{115200, 8, 'N', 1};
  if (!LineConnect(client, path, kMcrDtrMask | kMcrRtsMask, settings, error)) {
    std::fprintf(stderr, "zunline: %s\n", error.c_str());
    return kOwnFailure;
  }

  auto announce = [&](bool running) {
    std::string frame;
    AppendTransferFrame(frame, running);
    return LineSendFrames(client, frame);
  };
  if (transfer && !announce(true)) {
    std::fprintf(stderr, "zunline: the line closed the connection\n");
    LineClose(client);
    return kOwnFailure;
  }

  ChildProcess child;
  int start_error = 0;
  if (!StartChild(program, ChildStdio::kLineKeepStderr, child, &start_error)) {
    std::fprintf(stderr, "zunline: cannot run %s: %s\n", program[0].c_str(), std::strerror(start_error));
    LineClose(client);
    return start_error == ENOENT || start_error == ENOTDIR ? 127 : 126;
  }
  g_child_pid = child.pid;
  struct sigaction sa {};
  sa.sa_handler = ForwardSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);

  ChildLine line;
  line.wait_fd = client.fd;
  std::string received;  // caller bytes read from the socket, not yet taken
  // The program may talk to the modem in command mode, without a carrier: only a
  // carrier that was there and went is a hang-up.
  bool carrier = false, dropped = false;
  std::vector<LineEvent> events;
  line.receive = [&](std::string& data, size_t max) {
    if (received.empty()) {
      events.clear();
      LineReceiveResult r = LineReceive(client, events, 0);
      for (const LineEvent& e : events) {
        if (e.kind == LineEventKind::kData) received += e.data;
        if (e.kind != LineEventKind::kStatus) continue;
        bool now = (e.lines & kMsrDcdMask) != 0;
        dropped |= carrier && !now;
        carrier = now;
      }
      if (r == LineReceiveResult::kClosed && received.empty()) return false;
    }
    size_t n = std::min(max, received.size());
    data.append(received, 0, n);
    received.erase(0, n);
    return true;
  };
  line.send = [&](const char* bytes, size_t count) {
    return LineSendData(client, bytes, count) ? long(count) : -1L;
  };
  line.carrier = [&] { return !dropped; };
  int code = BridgeChild(child, line);
  if (transfer) announce(false);
  LineClose(client);
  return code;
}
