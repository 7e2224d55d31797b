// The caller's side of a Y scan in the message benchmarks, on the in-process line.
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "pc/com_backend_peer.h"
#include "serial/serial.h"

namespace zun {

// The caller's side of a Y scan: the first read prompt is answered Y, every later one
// (the scan stopped at one of the caller's messages, and at the end of the base, where
// the default is Quit) with Enter.
class ScanCaller {
 public:
  explicit ScanCaller(ComPeerBackend& peer) : peer_(peer) {
    thread_ = std::thread([this] { Run(); });
  }
  // Everything the caller was sent, once the node's send queue is empty.
  std::string Finish() {
    ComDrainOutput();
    done_ = true;
    thread_.join();
    return seen_ + peer_.TakeTransmitted();
  }
  int prompts() const { return prompts_; }

 private:
  void Run() {
    static const std::string kReadPrompt = "P68? ";
    size_t from = 0;
    while (!done_) {
      // A look every millisecond rather than a wake-up for every byte sent, which
      // would cost the node more than its own work (a prompt waits at most 1 ms).
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      seen_ += peer_.TakeTransmitted();
      for (size_t at; (at = seen_.find(kReadPrompt, from)) != std::string::npos;) {
        from = at + kReadPrompt.size();
        peer_.Send(prompts_++ == 0 ? "Y\r" : "\r");
      }
    }
  }
  ComPeerBackend& peer_;
  std::thread thread_;
  std::string seen_;
  std::atomic<bool> done_{false};
  int prompts_ = 0;
};

}  // namespace zun
