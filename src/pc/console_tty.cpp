/*
 * Puts the terminal into raw input and the alternate screen, and undoes both through the matching
 * calls or from a signal handler. Atomic flags record what is in force; an undo first swaps its
 * flag to false, so whichever side gets there first does it and the other does nothing. Resizes
 * are only noted by their handler and picked up by a later poll.
 */
#include "pc/console_tty.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "pc/dosfs.h"

namespace zun {
namespace {

constexpr char kTakeScreen[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[2J";
// Colours off, wrapping and cursor back, cursor shape to the terminal's default.
constexpr char kReleaseScreen[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[0 q\x1b[?1049l";

struct termios saved_input;
int raw_fd = -1;
std::atomic<bool> input_raw{false};
std::atomic<bool> screen_taken{false};
std::atomic<bool> resized{false};

void WriteRaw(const char* bytes, size_t len) {
  while (len > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, len);
    // An interrupted write is retried; any other failure, or 0 bytes taken, drops the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= size_t(n);
  }
}

// Only async-signal-safe calls here.
void OnSignal(int sig) {
  RemovePendingReplacement();
  if (screen_taken.exchange(false)) WriteRaw(kReleaseScreen, sizeof kReleaseScreen - 1);
  if (input_raw.exchange(false)) tcsetattr(raw_fd, TCSANOW, &saved_input);
  // The signal stays blocked while its handler runs, so the raised one takes the default action on
  // return and ends the process.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

bool TtyEnterRawInput(int fd) {
  if (input_raw.load()) return true;
  struct termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) return false;
  saved_input = t;
  raw_fd = fd;
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // With ISIG off, Ctrl-C arrives as byte 3 instead of raising SIGINT.
  t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  // Set last: the handler reads saved_input and raw_fd only after seeing this flag.
  input_raw.store(true);
  return true;
}

void TtyRestoreInput() {
  if (input_raw.exchange(false)) tcsetattr(raw_fd, TCSANOW, &saved_input);
}

void TtyTakeScreen() {
  // The flag goes up before the bytes, so a signal in between still releases the screen.
  if (screen_taken.exchange(true)) return;
  WriteRaw(kTakeScreen, sizeof kTakeScreen - 1);
}

void TtyReleaseScreen() {
  if (screen_taken.exchange(false)) WriteRaw(kReleaseScreen, sizeof kReleaseScreen - 1);
}

void TtyWrite(const std::string& bytes) { WriteRaw(bytes.data(), bytes.size()); }

void TtyWatchResize() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = [](int) { resized.store(true); };
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
}

// Several resizes between two calls count as one.
bool TtyTakeResized() { return resized.exchange(false); }

void TtyInstallSignalHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace zun
