// The keyboard buffer: keys from the reader thread, read by the program's thread.
#include "pc/keyboard.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "pc/idle.h"
#include "pc/keyboard_reader.h"

namespace zun {
namespace {

struct KeyboardBuffer {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<PcKey> keys;
  int extended_pending = -1;  // the code ReadKey owes after returning 0
  bool input_ended = false;
};

KeyboardBuffer kb;

void Receive(const std::vector<PcKey>& keys, bool ended) {
  {
    std::lock_guard<std::mutex> lock(kb.mutex);
    kb.keys.insert(kb.keys.end(), keys.begin(), keys.end());
    if (ended) kb.input_ended = true;
  }
  kb.cv.notify_all();
  // Two kinds of waiter need waking: ReadKey sleeps on kb.cv, a polling loop in IdleWait.
  IdleWake();
}

}  // namespace

void KeyboardStart() { KeyboardStartOn(0, true); }

void KeyboardStartOn(int fd, bool terminal) {
  {
    std::lock_guard<std::mutex> lock(kb.mutex);
    // Cleared before the reader starts, or an end of input it reports at once could be lost.
    kb.input_ended = false;
  }
  StartKeyReader(fd, terminal, Receive);
}

void KeyboardStop() {
  // The reader stops first, so no late Receive refills the queue after it is cleared.
  StopKeyReader();
  std::lock_guard<std::mutex> lock(kb.mutex);
  kb.keys.clear();
  kb.extended_pending = -1;
  kb.input_ended = false;
}

void KeyboardSuspend() { SuspendKeyReader(); }

void KeyboardResume() { ResumeKeyReader(); }

bool KeyPressed() {
  std::lock_guard<std::mutex> lock(kb.mutex);
  return kb.extended_pending >= 0 || !kb.keys.empty();
}

int ReadKey() {
  std::unique_lock<std::mutex> lock(kb.mutex);
  if (kb.extended_pending >= 0) {
    int code = kb.extended_pending;
    kb.extended_pending = -1;
    return code;
  }
  // The end of the input does not end this wait; a key from StuffKey does.
  kb.cv.wait(lock, [] { return !kb.keys.empty(); });
  PcKey key = kb.keys.front();
  kb.keys.pop_front();
  // F1 has ch 0 and scan 0x3B: this call returns 0, the next 0x3B.
  if (key.ch == 0) kb.extended_pending = key.scan;
  return key.ch;
}

int ReadConsoleKey() {
  if (!KeyPressed()) return 0;
  int ch = ReadKey();
  if (ch != 0) return ch;
  // The second ReadKey takes the owed code without waiting: 0x3B * 256 is 0x3B00, kKeyF1.
  return ReadKey() * 256;
}

void FlushKeys() {
  std::lock_guard<std::mutex> lock(kb.mutex);
  kb.keys.clear();
  // An owed code left behind would be read as a character.
  kb.extended_pending = -1;
}

void StuffKey(PcKey key) { Receive({key}, false); }

bool KeyboardInputEnded() {
  std::lock_guard<std::mutex> lock(kb.mutex);
  return kb.input_ended && kb.keys.empty() && kb.extended_pending < 0;
}

}  // namespace zun
