// Runs offline_mail_e2e.py: a caller takes a QWK packet over telnet by ZMODEM, Debian's
// MultiMail reads it and writes the replies, and the REP goes back over SSH, twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "caller_script.h"

namespace zun {
namespace {

TEST(OfflineMail, MultiMailReadsThePacketAndItsRepliesArePostedOnce) {
  for (const char* tool : {"/usr/bin/python3", "/usr/bin/ssh", "/usr/bin/mm", "/usr/bin/tmux", "/usr/bin/rz",
                           "/usr/bin/sz", "/usr/bin/unzip", "/usr/bin/zip"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  RunCallerScript("offline_mail_e2e.py");
}

}  // namespace
}  // namespace zun
