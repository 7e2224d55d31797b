// A node set up for a test as for a session: its command line, a configuration and
// state of its own, the activity log, the console, the prompts and the caller.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/user_record.h"
#include "support/test_board.h"

namespace zun {

// The emulated clock starts at `at` (YYYY-MM-DDTHH:MM:SS) and runs `rate` times as fast
// as the real one. With keep_chosen a clock already chosen (by a test, or by the parent
// of a death-test child) stays. Call before anything reads the clock; gives true, so
// a fixture can do it in an inline variable's initialiser.
bool UseTestClock(const char* at, const char* rate, bool keep_chosen = false);

// Prompt k worded prefix + k + suffix, for each of the kPromptCount prompts.
std::vector<std::string> NumberedPrompts(const std::string& prefix, const std::string& suffix);

// The node's command line from the parameters, a configuration that names only the
// text directory TEXT, a fresh node state, the activity log AUDIT<node>.TXT opened,
// the session console, no keys waiting and no lines to skip.
void StartTestNode(const std::vector<std::string>& parameters);
// The session is over: a local session again, the log closed, the default command line
// back for tests that do not set one.
void StopTestNode();

// A fixture on a fresh board with the node started in SetUp (a fixture sets its own
// configuration afterwards) and stopped in TearDown.
class NodeTest : public BoardTest {
 protected:
  explicit NodeTest(const std::string& prefix) : BoardTest(prefix) {}

  void StartNode(const std::vector<std::string>& parameters);
  void StopNode() { StopTestNode(); }
  // The prompt file ZUN<node>.TXT with these prompts, loaded.
  void UsePrompts(const std::vector<std::string>& prompts);
  // The caller in CurrentUser and, as record `number`, in ZUN.USR.
  void SetCaller(const UserRecord& user, int16_t number = 1);
  UserRecord SavedCaller() const;
  // The node's activity log so far.
  std::string Log();

 private:
  std::string log_name_;
};

}  // namespace zun
