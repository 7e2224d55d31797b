// The folders of src/ are layers: a source file includes its own folder's headers and
// those of the folders below its own, never one above or beside it. The order is the
// one src/CODE-MAP.md draws; a new folder gets its place here and there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zun {
namespace {

namespace fs = std::filesystem;

using Allowed = std::map<std::string, std::set<std::string>>;

// What each folder may include besides itself. The node program's folders stand on
// everything before them; the others sit beside the node on the lower layers.
Allowed LayerOrder() {
  const std::vector<std::string> node_stack = {
      "shared",   "lineproto", "pc",    "serial", "node",   "term",  "users",  "nodes",
      "external", "files",     "messages", "offline", "chat", "script", "menus", "program"};
  Allowed allowed;
  for (size_t k = 0; k < node_stack.size(); ++k)
    allowed[node_stack[k]] = std::set<std::string>(node_stack.begin(), node_stack.begin() + long(k));
  allowed["ftn"] = {"shared"};
  for (const char* above : {"messages", "offline", "chat", "script", "menus", "program"}) allowed[above].insert("ftn");
  allowed["modem"] = {"shared", "lineproto", "pc"};
  allowed["numforge"] = {"shared", "pc"};
  allowed["useredit"] = {"shared", "pc"};
  return allowed;
}

// The folder of each "folder/header.h" the text includes (not in comments); a quoted
// include without a folder is the file's own folder.
std::vector<std::string> IncludedFolders(const std::string& text) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> folders;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string path = m[1];
    size_t slash = path.find('/');
    if (slash != std::string::npos) folders.push_back(path.substr(0, slash));
  }
  return folders;
}

// The include lines of a file of `folder` that go against the order.
std::vector<std::string> AgainstTheOrder(const Allowed& order, const std::string& folder, const std::string& text) {
  std::vector<std::string> wrong;
  const std::set<std::string>& may = order.at(folder);
  for (const std::string& used : IncludedFolders(text))
    if (used != folder && !may.count(used)) wrong.push_back(folder + " includes " + used);
  return wrong;
}

TEST(LayerOrder, IncludesAgainstTheOrderAreFound) {
  const Allowed order = LayerOrder();
  struct Case {
    const char* folder;
    const char* text;
    bool wrong;
  } cases[] = {
      {"users", "#include \"term/term.h\"", false},
      {"term", "#include \"users/users.h\"", true},  // upward
      {"term", "  #  include \"chat/chat.h\"", true},
      {"node", "#include \"program/startup.h\"", true},
      {"modem", "#include \"node/node.h\"", true},   // beside the node
      {"pc", "#include \"modem/modem.h\"", true},
      {"messages", "#include \"ftn/packet.h\"", false},
      {"term", "#include \"term_internal.h\"", false},  // its own folder
      {"term", "#include <users/users.h>", false},      // not a project include
      {"program", "#include \"menus/menus.h\"\n#include \"node/node.h\"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!AgainstTheOrder(order, c.folder, c.text).empty(), c.wrong) << c.folder << ": " << c.text;
}

TEST(LayerOrder, NoIncludeGoesAgainstTheOrder) {
  const fs::path src = fs::path(ZUN_SOURCE_DIR) / "src";
  const Allowed order = LayerOrder();
  std::vector<std::string> wrong;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    fs::path rel = fs::relative(entry.path(), src);
    std::string folder = rel.begin()->string();
    if (!order.count(folder)) {
      ADD_FAILURE() << "src/" << folder << " has no place in the layers: give it one in LayerOrder() "
                    << "(tests/pc/layer_order_test.cpp) and in src/CODE-MAP.md";
      return;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& line : AgainstTheOrder(order, folder, text.str()))
      wrong.push_back(rel.string() + ": " + line);
    ++files;
  }
  EXPECT_GT(files, 100);
  std::string listed;
  for (const std::string& line : wrong) listed += "\n  " + line;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " include lines against the layer order:" << listed;
}

}  // namespace
}  // namespace zun
