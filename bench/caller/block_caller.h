// A raw TCP caller of the whole-program benchmarks that reads what arrives in blocks,
// so the caller's own reading costs little beside the node's output (a scan sends
// hundreds of kilobytes), with the login of the benchmark caller up to the menu.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "node_harness.h"

namespace zun {

using BenchClock = std::chrono::steady_clock;

class BlockCaller {
 public:
  BlockCaller() = default;
  ~BlockCaller();
  BlockCaller(const BlockCaller&) = delete;
  BlockCaller& operator=(const BlockCaller&) = delete;

  // Calls the port until a line rings (a call refused as busy is tried again).
  bool Dial(int port, int timeout_ms = 10000);
  int fd() const { return fd_; }
  void Send(const std::string& bytes);
  // Reads until the text has arrived after the cursor; the cursor then moves past it.
  bool Expect(const std::string& text, int timeout_ms = 10000);
  // The same, and the moment the block holding the end of the text arrived.
  bool ExpectAt(const std::string& text, BenchClock::time_point& arrived, int timeout_ms = 10000);
  // Reads until one of the texts has arrived after the cursor: the index of the one that
  // comes first (the cursor moves past it), or -1 when none came in time.
  int ExpectAny(const std::vector<std::string>& texts, int timeout_ms = 10000);
  const std::string& received() const { return received_; }
  // Forgets what was received (the cursor starts again at the end).
  void Clear() {
    received_.clear();
    cursor_ = 0;
  }

 private:
  bool ReadSome(int timeout_ms);
  int fd_ = -1;
  std::string received_;
  size_t cursor_ = 0;
};

// Logs the caller in (graphics N, name, password) and answers every pause or More
// prompt of the login steps, up to the first menu prompt. False with the reason on
// stderr.
bool LogInToMenu(BlockCaller& caller, NodeRun& node, const std::string& name, const std::string& password);

// The median, smallest and largest of a set of figures, and a percentile.
double Median(std::vector<double> values);
double Percentile(std::vector<double> values, double fraction);
double Smallest(const std::vector<double>& values);
double Largest(const std::vector<double>& values);

}  // namespace zun
