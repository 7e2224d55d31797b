#include "pc/keyboard_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pc/console_tty.h"

namespace zun {
namespace {

struct Reader {
  std::mutex mutex;
  std::condition_variable cv;
  std::thread thread;
  bool running = false;  // a thread was started and not yet joined
  bool stop = false;
  bool suspend = false;
  bool parked = false;   // the thread waits while suspended
  bool finished = false;  // the thread has left its loop (input ended)
  int fd = -1;
  bool terminal = false;
  int wake_read = -1, wake_write = -1;
  KeySink sink = nullptr;
};

Reader reader;

void Wake() {
  char b = 1;
  ssize_t ignored = write(reader.wake_write, &b, 1);
  (void)ignored;
}

void DrainWake() {
  char buf[64];
  while (read(reader.wake_read, buf, sizeof buf) > 0) {
  }
}

// Waits while suspended; false when the thread is to stop.
bool WaitWhileSuspended() {
  std::unique_lock<std::mutex> lock(reader.mutex);
  if (reader.suspend) {
    reader.parked = true;
    reader.cv.notify_all();
    reader.cv.wait(lock, [] { return !reader.suspend || reader.stop; });
    reader.parked = false;
  }
  return !reader.stop;
}

void Loop() {
  KeyDecoder decoder;
  decoder.terminal = reader.terminal;
  std::vector<PcKey> keys;
  unsigned char buf[256];
  while (WaitWhileSuspended()) {
    pollfd fds[2] = {{reader.fd, POLLIN, 0}, {reader.wake_read, POLLIN, 0}};
    int r = poll(fds, 2, DecodeKeyPending(decoder) ? kEscapeWaitMs : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    keys.clear();
    if (r == 0) {
      DecodeKeyTimeout(decoder, keys);
      reader.sink(keys, false);
      continue;
    }
    if (fds[1].revents) {
      DrainWake();
      continue;
    }
    ssize_t n = read(reader.fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) DecodeKeyByte(decoder, buf[i], keys);
    if (!keys.empty()) reader.sink(keys, false);
  }
  // The input ended (or the reader stops): a sequence begun is what was typed.
  keys.clear();
  DecodeKeyTimeout(decoder, keys);
  {
    std::lock_guard<std::mutex> lock(reader.mutex);
    reader.finished = true;
    reader.cv.notify_all();
  }
  reader.sink(keys, true);
}

}  // namespace

bool StartKeyReader(int fd, bool terminal, KeySink sink) {
  std::lock_guard<std::mutex> lock(reader.mutex);
  if (reader.running) return false;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  reader.wake_read = pipe_fds[0];
  reader.wake_write = pipe_fds[1];
  reader.fd = fd;
  reader.terminal = terminal && TtyEnterRawInput(fd);
  reader.sink = sink;
  reader.stop = reader.suspend = reader.parked = reader.finished = false;
  reader.running = true;
  reader.thread = std::thread(Loop);
  return true;
}

void StopKeyReader() {
  {
    std::lock_guard<std::mutex> lock(reader.mutex);
    if (!reader.running) return;
    reader.stop = true;
    reader.cv.notify_all();
  }
  Wake();
  reader.thread.join();
  close(reader.wake_read);
  close(reader.wake_write);
  reader.running = false;
  if (reader.terminal) TtyRestoreInput();
}

void SuspendKeyReader() {
  {
    std::unique_lock<std::mutex> lock(reader.mutex);
    if (!reader.running || reader.suspend) return;
    reader.suspend = true;
  }
  Wake();
  std::unique_lock<std::mutex> lock(reader.mutex);
  reader.cv.wait(lock, [] { return reader.parked || reader.finished; });
  if (reader.terminal) TtyRestoreInput();
}

void ResumeKeyReader() {
  std::lock_guard<std::mutex> lock(reader.mutex);
  if (!reader.running || !reader.suspend) return;
  if (reader.terminal) TtyEnterRawInput(reader.fd);
  reader.suspend = false;
  reader.cv.notify_all();
}

}  // namespace zun
