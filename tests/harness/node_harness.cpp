#include "harness/node_harness.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "caller/wait_until.h"

namespace zun {

NodeRun::NodeRun(const BoardDir& dir, const std::vector<std::string>& params,
                 const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = env;
  if (!all.count("ZUN_SCREEN")) all["ZUN_SCREEN"] = dir.File("screen.txt");
  screen_file_ = all["ZUN_SCREEN"];
  ChildOptions options = ChildOptions().InDir(dir.path()).OutputTo(dir.File("stdout.txt")).WithKeys();
  for (const auto& [name, value] : all) options.env.push_back(name + "=" + value);
  std::vector<std::string> argv = {BinaryPath("src/node/zun")};
  argv.insert(argv.end(), params.begin(), params.end());
  child_.Start(argv, options);
}

std::string NodeRun::Screen() const {
  std::ifstream in(screen_file_, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string NodeRun::Row(int row) const {
  std::istringstream in(Screen());
  std::string line;
  for (int r = 1; std::getline(in, line); ++r) {
    if (r != row) continue;
    // One character per column: line and block glyphs (several UTF-8 bytes) become '#'.
    std::string columns;
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x80) {
        columns += char(c);
      } else if (c >= 0xC0) {
        columns += '#';
      }
    }
    return columns;
  }
  return "";
}

bool NodeRun::WaitForText(const std::string& text, int timeout_ms) const {
  return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, timeout_ms);
}

int NodeRun::Wait(int timeout_ms) {
  int code = child_.Wait(timeout_ms);
  if (code == -1) {
    child_.Kill();
    return -1;
  }
  return child_.signaled() ? -1 : code;
}

}  // namespace zun
