#include "bench_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "harness/sample_callers.h"
#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/com_ports.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "pc/window.h"
#include "serial/serial.h"
#include "shared/user_record.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace fs = std::filesystem;

namespace {

UserRecord BenchCaller() {
  UserRecord u = SampleCaller();
  u.Name = kBenchCallerName;
  u.CurrentBase = "A";
  u.HelpLev = 3;
  u.TimeLeft = 600;
  return u;
}

}  // namespace

BenchSession::BenchSession() {
  char tmpl[] = "/tmp/zun_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return;
  path_ = tmpl;
  old_dir_ = fs::current_path().string();
  if (chdir(path_.c_str()) != 0) return;
  fs::create_directories(path_ + "/D");
  fs::create_directories(path_ + "/TEXT");
  setenv("ZUN_DRIVE_C", path_.c_str(), 1);
  setenv("ZUN_DRIVE_D", (path_ + "/D").c_str(), 1);

  SetNodeCommandLine(ParseCommandLine({"2"}));
  NodeConfig = NodeConfigRecord{};
  NodeConfig.TextDirectory = "TEXT";
  NodeConfig.SysopLevel = 100;
  NodeConfig.StatusColour = 15;
  NodeConfig.StatusBackground = 1;
  NodeState = NodeStateRecord{};
  OpenActivityLog("AUDIT" + NodeSuffix + ".TXT");

  // The screen as during a session; nothing draws it on the host terminal.
  VideoReset(kLightGreyOnBlack);
  SetCursorShape(CursorShape::kUnderline);
  CrtReset();
  WindowKitReset();
  DosConsoleReset();
  CrtWindow(1, 1, 23, 80);

  std::string prompts;
  for (int k = 1; k <= kPromptCount; ++k) prompts += "P" + std::to_string(k) + "?\r\n";
  Write("ZUN" + NodeSuffix + ".TXT", prompts);
  LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  EchoInput = true;
  AtMenuPrompt = false;
  SkipLines = 0;

  CurrentUser = BenchCaller();
  UserNumber = kBenchCallerNumber;
  uint8_t record[kUserRecordSize] = {};
  PackUser(CurrentUser, record);
  Write("ZUN.USR", std::string(reinterpret_cast<const char*>(record), sizeof record));

  auto peer = std::make_unique<ComPeerBackend>();
  peer_ = peer.get();
  AttachComBackend(1, std::move(peer));
  ComConfigure(false, 0, false, false, false);
  ComInit(0, 0, 0, 0, 0);
  ComOpen(1, 19200, 'N', 8, 1);
  LocalSession = false;
  ok_ = ComCarrier();
}

BenchSession::~BenchSession() {
  if (peer_) {
    ComClose(true);
    AttachComBackend(1, nullptr);
  }
  CloseLog();
  unsetenv("ZUN_DRIVE_C");
  unsetenv("ZUN_DRIVE_D");
  if (path_.empty()) return;
  if (!old_dir_.empty() && chdir(old_dir_.c_str()) != 0) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void BenchSession::Write(const std::string& name, const std::string& bytes) const {
  fs::path file = fs::path(path_) / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string BenchSession::Read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string BenchSession::TakeSent() {
  ComDrainOutput();
  std::string got = peer_->TakeTransmitted();
  while (peer_->WaitTransmitted(1, 20)) got += peer_->TakeTransmitted();
  return got;
}

}  // namespace zun
