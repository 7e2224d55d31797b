// The program's end when one of its exit hooks tries to end the program again (a flush
// that fails on a full disk): it must not wait on itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "pc/exit.h"

namespace zun {
namespace {

void FailingHook() { ExitProgram(7); }
void LaterHook() { std::fputs("later hook ran\n", stderr); }

TEST(ExitTest, AnEndingFromInsideAHookStillEndsAndRunsTheOtherHooks) {
  EXPECT_EXIT(
      {
        alarm(20);  // a wait on itself ends as SIGALRM, not as exit code 101
        AtProgramExit(LaterHook);    // runs last
        AtProgramExit(FailingHook);  // runs first and ends again
        ExitProgram(101);
      },
      ::testing::ExitedWithCode(101), "later hook ran");
}

}  // namespace
}  // namespace zun
