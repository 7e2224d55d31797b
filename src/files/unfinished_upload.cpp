// The upload a node is receiving, named in a mark of its own for as long as the
// protocol program runs: a node killed meanwhile (kill -9, a power cut) finds the mark
// at its next start and removes the part of the file that came, which no list names.
#include <string>
#include <vector>

#include "files/files_internal.h"
#include "node/node.h"
#include "pc/dosfs.h"

namespace zun {
namespace {

std::string MarkName() { return "UPLOAD" + NodeSuffix + ".RUN"; }

// A line of the list describes the file: its name comes first, padded with blanks.
bool Listed(const std::string& list, const std::string& name) {
  std::vector<std::string> lines;
  if (list.empty() || !ReadTextLines(TextPath("FILE." + list), lines)) return false;
  for (const std::string& line : lines)
    if (line.compare(0, name.size() + 1, name + " ") == 0) return true;
  return false;
}

}  // namespace

bool MarkUploadInProgress(const std::string& dos_path, const std::string& name, const std::string& list) {
  return ReplaceFile(MarkName(), dos_path + "\r\n" + name + "\r\n" + list + "\r\n");
}

void UploadFinished() { DosDelete(MarkName()); }

void SweepUnfinishedUpload() {
  std::vector<std::string> mark;
  if (!DosFileExists(MarkName()) || !ReadTextLines(MarkName(), mark)) return;
  mark.resize(3);
  const std::string& path = mark[0];
  if (!path.empty() && DosFileExists(path) && !Listed(mark[2], mark[1])) {
    bool removed = DosDelete(path);
    LogLine((removed ? "Removed " : "Could not remove ") + path + ": an upload cut off by the node's end");
  }
  UploadFinished();
}

}  // namespace zun
