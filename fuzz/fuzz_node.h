// Node code run in-process by the fuzz targets: a node set up as for a local session,
// whose ending through ExitProgram comes back as an exception.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_support.h"

namespace zun {

// The node ended through its one exit path (ExitProgram); thrown there instead of
// ending the process while a FuzzNode lives.
struct NodeEnded {
  int code;
};

// A node set up in the scratch directory as for a local session: node 1 with the
// switches given, a configuration naming only the text directory TEXT, a fresh node
// state, the activity log, the session console, no keys and no caller. Drives C: and
// D: are the scratch directory. While it lives, ExitProgram throws NodeEnded, and a
// sysop presses Enter whenever the keyboard buffer is empty, so every pause and More
// prompt goes on.
struct FuzzNode {
  explicit FuzzNode(const std::vector<std::string>& switches = {});
  ~FuzzNode();
  FuzzNode(const FuzzNode&) = delete;
  FuzzNode& operator=(const FuzzNode&) = delete;
  InScratchDirectory scratch;
  std::atomic<bool> stop{false};
  std::thread enter_presser;
};

}  // namespace zun
