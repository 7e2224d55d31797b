// zunfiles: the sysop's file areas. Run in the board directory:
//   zunfiles move NAME AREA LIST
// moves the upload NAME from UploadDirectory into DownloadDirectory[AREA] (of
// ZUN1.CNF) and its description line from the list it is in into TEXT\FILE.<LIST>,
// in one command. The file is moved first (one rename), then its line is added to the
// new list and taken out of the old one: a command cut short is run again and finishes
// (the file already in the area, its line found where it is).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/files_internal.h"
#include "node/node_config.h"
#include "pc/dosfs.h"
#include "shared/text.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

int Fail(const std::string& why) {
  std::fprintf(stderr, "zunfiles: %s\n", why.c_str());
  return 1;
}

// A list line names its file in its first 13 columns, as the upload wrote it.
bool LineNames(const std::string& line, const std::string& name) {
  std::string first = UpperStr(TrimRight(Cut(line, 13)));
  return first == name;
}

// The lists of the text directory: FILE.<n>.
std::vector<std::string> Lists(const std::string& text_dir) {
  std::vector<std::string> lists;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(HostPath(text_dir), ec)) {
    std::string file = UpperStr(entry.path().filename().string());
    if (file.rfind("FILE.", 0) != 0 || file.size() == 5 || file.find_first_not_of("0123456789", 5) != std::string::npos)
      continue;
    lists.push_back(text_dir + "\\" + entry.path().filename().string());
  }
  return lists;
}

int Move(const NodeConfigRecord& config, const std::string& typed_name, const std::string& area_text,
         const std::string& list_text) {
  std::string name = UpperStr(typed_name);
  if (!IsPlainDosFileName(name)) return Fail(typed_name + " is not a plain DOS file name");
  bool ok = false;
  long area = ParseDecimal(area_text, &ok);
  if (!ok || area < 1 || area > 20 || TrimRight(config.DownloadDirectory[size_t(area - 1)]).empty())
    return Fail("AREA must be a download area of ZUN1.CNF (DownloadDirectory[1-20] that is set)");
  long list = ParseDecimal(list_text, &ok);
  if (!ok || list < 1) return Fail("LIST must be the number of a file list");
  std::string text_dir = TrimRight(config.TextDirectory);
  std::string target_list = text_dir + "\\FILE." + std::to_string(list);
  if (!DosFileExists(target_list)) return Fail(target_list + " is missing: make the list first");
  std::string from = TrimRight(config.UploadDirectory) + "\\" + name;
  std::string to = TrimRight(config.DownloadDirectory[size_t(area - 1)]) + "\\" + name;
  bool waiting = DosFileExists(from), moved_before = DosFileExists(to);
  if (waiting && moved_before) return Fail(to + " exists already; nothing moved");
  if (!waiting && !moved_before) return Fail("no upload " + name + " in " + TrimRight(config.UploadDirectory));
  if (waiting && !DosRename(from, to)) return Fail("cannot move " + from + " to " + to);
  // The line, from whichever list holds it (the target list last: there it is done).
  std::string line;
  for (const std::string& path : Lists(text_dir)) {
    std::vector<std::string> lines;
    if (UpperStr(path) == UpperStr(target_list) || !ReadTextLines(path, lines)) continue;
    std::vector<std::string> kept;
    for (const std::string& l : lines) {
      if (line.empty() && LineNames(l, name)) line = l;
      else kept.push_back(l);
    }
    if (line.empty()) continue;
    std::vector<std::string> target;
    ReadTextLines(target_list, target);
    bool there = false;
    for (const std::string& l : target) there = there || LineNames(l, name);
    if (!there && !AppendListLine(target_list, line)) return Fail("cannot add the line to " + target_list);
    if (!WriteTextLines(path, kept)) return Fail("cannot take the line out of " + path);
    std::printf("moved %s into %s, its line from %s into %s\n", name.c_str(), to.c_str(), path.c_str(),
                target_list.c_str());
    return 0;
  }
  std::printf("moved %s into %s; no list held a line for it: add one to %s\n", name.c_str(), to.c_str(),
              target_list.c_str());
  return 0;
}

}  // namespace
}  // namespace zun

int main(int argc, char** argv) {
  using namespace zun;
  MakeNewFilesPrivate();
  if (argc != 5 || std::string(argv[1]) != "move") {
    std::fprintf(stderr, "usage: zunfiles move NAME AREA LIST   (an upload into download area AREA, its line into TEXT\\FILE.<LIST>)\n");
    return 2;
  }
  if (!LoadConfig(1)) return Fail("no ZUN1.CNF here: run zunfiles in the board directory");
  return Move(NodeConfig, argv[2], argv[3], argv[4]);
}
