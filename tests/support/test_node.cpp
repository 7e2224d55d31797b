#include "support/test_node.h"

#include <stdlib.h>

#include "node/node.h"
#include "pc/keyboard.h"
#include "program/startup.h"
#include "support/sample_users.h"
#include "support/screen.h"
#include "support/text_checks.h"
#include "term/term.h"

namespace zun {
namespace {

std::string ActivityLogName() { return "AUDIT" + NodeSuffix + ".TXT"; }

}  // namespace

bool UseTestClock(const char* at, const char* rate, bool keep_chosen) {
  setenv("ZUN_CLOCK", at, keep_chosen ? 0 : 1);
  setenv("ZUN_CLOCK_RATE", rate, keep_chosen ? 0 : 1);
  return true;
}

std::vector<std::string> NumberedPrompts(const std::string& prefix, const std::string& suffix) {
  std::vector<std::string> prompts;
  for (int k = 1; k <= kPromptCount; ++k) prompts.push_back(prefix + std::to_string(k) + suffix);
  return prompts;
}

void StartTestNode(const std::vector<std::string>& parameters) {
  SetNodeCommandLine(ParseCommandLine(parameters));
  ConnectLayers();
  NodeConfig = NodeConfigRecord{};
  NodeConfig.TextDirectory = "TEXT";
  NodeState = NodeStateRecord{};
  OpenActivityLog(ActivityLogName());
  ResetSessionConsole();
  FlushKeys();
  SkipLines = 0;
}

void StopTestNode() {
  LocalSession = false;
  CloseLog();
  SetNodeCommandLine(ParseCommandLine({}));
}

void NodeTest::StartNode(const std::vector<std::string>& parameters) {
  StartTestNode(parameters);
  log_name_ = ActivityLogName();
}

void NodeTest::UsePrompts(const std::vector<std::string>& prompts) {
  std::string name = "ZUN" + NodeSuffix + ".TXT";
  board.Write(name, CrLfLines(prompts));
  LoadPrompts(name);
}

void NodeTest::SetCaller(const UserRecord& user, int16_t number) { SetSessionCaller(board, user, number); }

UserRecord NodeTest::SavedCaller() const { return UserOnDisk(board); }

std::string NodeTest::Log() {
  FlushLog();
  return board.Read(log_name_);
}

}  // namespace zun
