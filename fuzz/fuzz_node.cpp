#include "fuzz_node.h"

#include <chrono>
#include <filesystem>

#include "node/command_line.h"
#include "node/node_config.h"
#include "node/node_state.h"
#include "node/session.h"
#include "pc/ansi_console.h"
#include "pc/crt.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "pc/window.h"
#include "program/startup.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

void ThrowNodeEnded(int code) { throw NodeEnded{code}; }

}  // namespace

FuzzNode::FuzzNode(const std::vector<std::string>& switches) {
  SetExitInterceptor(ThrowNodeEnded);
  std::vector<std::string> parameters = {"1"};
  parameters.insert(parameters.end(), switches.begin(), switches.end());
  SetNodeCommandLine(ParseCommandLine(parameters));
  ConnectLayers();
  NodeConfig = NodeConfigRecord{};
  NodeConfig.TextDirectory = "TEXT";
  NodeState = NodeStateRecord{};
  LocalSession = true;
  CurrentUser = UserRecord{};
  UserNumber = 0;
  OpenActivityLog("AUDIT1.TXT");
  VideoReset(kLightGreyOnBlack);
  CrtReset();
  WindowKitReset();
  DosConsoleReset();
  CrtWindow(1, 1, 23, 80);
  FlushKeys();
  SkipLines = 0;
  enter_presser = std::thread([this] {
    while (!stop) {
      if (!KeyPressed()) StuffKey(PcKey{'\r', 0});
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
}

FuzzNode::~FuzzNode() {
  stop = true;
  enter_presser.join();
  FlushKeys();
  CloseLog();
  SetExitInterceptor(nullptr);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace zun
