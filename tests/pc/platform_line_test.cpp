// Nothing above the platform touches Linux: outside pc/, the modem bank and the line
// protocol below them, a source file includes only standard C and C++ headers and its
// own project's, and never reads or sets errno.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zun {
namespace {

namespace fs = std::filesystem;

bool StandardHeader(const std::string& name) {
  // The C headers C++ keeps, by their C names; the C++ forms of errno and signals are
  // the host's, so they do not count as standard here.
  static const std::set<std::string> c_headers = {
      "assert.h", "ctype.h",  "float.h",    "inttypes.h", "limits.h", "locale.h",
      "math.h",   "stdarg.h", "stdbool.h",  "stddef.h",   "stdint.h", "stdio.h",
      "stdlib.h", "string.h", "time.h",     "uchar.h",    "wchar.h",  "wctype.h"};
  if (name == "cerrno" || name == "csignal") return false;
  if (name.find('/') == std::string::npos && name.find('.') == std::string::npos) return true;
  return c_headers.count(name) > 0;
}

// The lines of a source text that reach the host: a non-standard <header>, or errno
// outside a comment.
std::vector<std::string> HostUses(const std::string& text) {
  static const std::regex include(R"(^\s*#\s*include\s*<([^>]+)>)");
  static const std::regex errno_word(R"(\berrno\b)");
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string code = line.substr(0, line.find("//"));
    std::smatch m;
    if (std::regex_search(code, m, include) ? !StandardHeader(m[1]) : std::regex_search(code, errno_word))
      found.push_back(line);
  }
  return found;
}

TEST(PlatformLine, HostUsesAreFound) {
  struct Case {
    const char* text;
    bool host;
  } cases[] = {
      {"#include <unistd.h>", true},
      {"#include <sys/stat.h>", true},
      {"  #  include <fcntl.h>", true},
      {"#include <cerrno>", true},
      {"#include <signal.h>", true},
      {"#include <linux/limits.h>", true},
      {"  if (errno == EINTR) continue;", true},
      {"  errno = 0;", true},
      {"#include <cstdio>", false},
      {"#include <string.h>", false},
      {"#include <vector>", false},
      {"#include \"pc/dosfs.h\"", false},
      {"// the last failed open (errno)", false},
      {"int my_errno_count = 0;", false},
  };
  for (const Case& c : cases) EXPECT_EQ(!HostUses(c.text).empty(), c.host) << c.text;
}

TEST(PlatformLine, NoSourceAboveThePlatformTouchesLinux) {
  const fs::path src = fs::path(ZUN_SOURCE_DIR) / "src";
  const std::set<std::string> below = {"pc", "modem", "lineproto"};
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    fs::path rel = fs::relative(entry.path(), src);
    if (below.count(rel.begin()->string())) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    for (const std::string& line : HostUses(text.str())) ADD_FAILURE() << rel.string() << ": " << line;
  }
  EXPECT_GT(files, 100);  // the walk found the tree
}

}  // namespace
}  // namespace zun
