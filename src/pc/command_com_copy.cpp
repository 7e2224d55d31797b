// COMMAND.COM's built-in COPY on DOS paths: one file to a file or into a directory.
// The copy is written beside the target and renamed over it, so a failed copy never
// leaves half a file where the target was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "pc/command_com_internal.h"
#include "pc/dosfs.h"

namespace zun {
namespace {

constexpr const char* kNoneCopied = "        0 file(s) copied\r\n";
constexpr const char* kOneCopied = "        1 file(s) copied\r\n";

// A longer word such as "/tmp" stays a file name.
bool IsSwitch(const std::string& word) { return word.size() == 2 && word[0] == '/'; }

bool StatOf(const std::string& host, struct stat& st) { return stat(host.c_str(), &st) == 0; }

// Goes by the text alone, so "B:" or a closing slash means a directory even when nothing exists
// there yet.
bool EndsAsDirectory(const std::string& dos) {
  if (dos.empty()) return true;
  char last = dos.back();
  return last == '\\' || last == '/' || (dos.size() == 2 && dos[1] == ':');
}

std::string BaseName(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// For target "/d/X" in process 812 the bytes go to "/d/X.$812"; the same directory keeps the
// rename within one file system.
bool CopyBytes(const std::string& from, const std::string& to) {
  std::string temp = to + ".$" + std::to_string(getpid());
  DosFile in(std::fopen(from.c_str(), "rb"));
  if (!in) return false;
  DosFile out(std::fopen(temp.c_str(), "wb"));
  if (!out) return false;
  char buf[65536];
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
  // fread gives 0 on a fault as well as at the end; the error flag tells them apart and must be
  // read before the close.
  ok = ok && !std::ferror(in);
  in.Close();
  // Close() comes first so it runs even after a failure; buffered bytes may fail only here, so the
  // rename waits for it.
  ok = out.Close() && ok;
  if (ok) ok = std::rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

int Refuse(const std::string& why) {
  InterpreterMessage(why + "\r\n" + kNoneCopied);
  return 1;
}

}  // namespace

int DosCopy(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  for (const std::string& a : args)
    if (!IsSwitch(a)) names.push_back(a);
  if (names.empty()) {
    InterpreterMessage("Required parameter missing\r\n");
    return 1;
  }
  std::string source = HostPath(names[0]);
  struct stat from;
  if (!StatOf(source, from) || !S_ISREG(from.st_mode)) return Refuse("File not found - " + names[0]);

  std::string target = names.size() > 1 ? HostPath(names[1]) : ".";
  struct stat to;
  bool exists = StatOf(target, to);
  if ((exists && S_ISDIR(to.st_mode)) || (names.size() > 1 && EndsAsDirectory(names[1]))) {
    // With target "/e" and source "/d/A.TXT" this gives "/e/A.TXT", which must be looked up afresh
    // for the identity test below.
    target = (target.empty() ? "." : target) + "/" + BaseName(source);
    exists = StatOf(target, to);
  }
  // Device and inode match even when two different paths or a link lead to the same file.
  if (exists && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
    return Refuse("File cannot be copied onto itself");
  if (!CopyBytes(source, target))
    return Refuse("File creation error - " + (names.size() > 1 ? names[1] : BaseName(source)));
  InterpreterMessage(kOneCopied);
  return 0;
}

}  // namespace zun
