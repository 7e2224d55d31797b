// The Python end-to-end scripts (front_door_e2e.py, screen_editor_e2e.py,
// offline_mail_e2e.py) run on the built programs from a test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/node_harness.h"

namespace zun {

// Runs tests/e2e/<script> on the built zunrun, zun, zunmodem, zunline and zunnewboard;
// it passed when it exits 0 and says "OK".
inline void RunCallerScript(const std::string& script) {
  const std::string source = ZUN_SOURCE_DIR;
  std::string command = "/usr/bin/python3 " + source + "/tests/e2e/" + script + " " + source +
                        "/tools/zunrun " + BinaryPath("src/node/zun") + " " + BinaryPath("src/modem/zunmodem") +
                        " " + BinaryPath("src/modem/zunline") + " " + BinaryPath("tools/zunnewboard") + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string output;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) output.append(buf, n);
  int status = pclose(out);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("OK"), std::string::npos) << output;
}

}  // namespace zun
