// Runs offline_mail_e2e.py: a caller takes a QWK packet over telnet by ZMODEM, Debian's
// MultiMail reads it and writes the replies, and the REP goes back over SSH, twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "node_harness.h"

namespace zun {
namespace {

TEST(OfflineMail, MultiMailReadsThePacketAndItsRepliesArePostedOnce) {
  for (const char* tool : {"/usr/bin/python3", "/usr/bin/ssh", "/usr/bin/mm", "/usr/bin/tmux", "/usr/bin/rz",
                           "/usr/bin/sz", "/usr/bin/unzip", "/usr/bin/zip"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  const std::string source = ZUN_SOURCE_DIR;
  std::string command = "/usr/bin/python3 " + source + "/tests/e2e/offline_mail_e2e.py " + source +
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

}  // namespace
}  // namespace zun
