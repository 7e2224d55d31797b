#include "pc/dosfs.h"

#include <dirent.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pc/runtime_error.h"

namespace zun {
namespace {

thread_local int last_open_error = 0;

const std::string& StartDirectory() {
  static const std::string dir = [] {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) return std::string(buf);
    return std::string(".");
  }();
  return dir;
}

std::string DriveRoot(char letter) {
  std::string name = "ZUN_DRIVE_";
  name += char(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  if (const char* mapped = std::getenv(name.c_str()); mapped && *mapped) return mapped;
  if (name != "ZUN_DRIVE_C") return DriveRoot('C');
  return StartDirectory();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches name ignoring case, or name itself.
std::string FindComponent(const std::string& dir, const std::string& name) {
  if (name == "." || name == ".." || Exists(dir + "/" + name)) return name;
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

int DosErrorNumber(int host_error, int otherwise) {
  switch (host_error) {
    case ENOENT: return 2;  // file not found
    case ENOTDIR: return 3;  // path not found
    case EMFILE:
    case ENFILE: return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;  // access denied
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return 8;  // not enough memory
    case ENOEXEC: return 11;  // invalid format
    default: return otherwise;
  }
}

std::string HostPath(const std::string& dos_path) {
  std::string rest = dos_path;
  std::string base;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    base = DriveRoot(rest[0]);
    rest = rest.substr(2);
    // "D:NAME" is relative to the drive's current directory, its root here.
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    base = DriveRoot('C');
  } else {
    base = ".";
  }
  std::string path = base;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string::npos) j = rest.size();
    std::string part = rest.substr(i, j - i);
    if (!part.empty()) {
      std::string dir = path;
      path = (path == "/" ? "" : path) + "/" + FindComponent(dir, part);
    }
    i = j + 1;
  }
  if (path.rfind("./", 0) == 0) path = path.substr(2);
  return path;
}

DosFile DosOpen(const std::string& dos_path, const char* mode) {
  std::string host = HostPath(dos_path);
  errno = 0;
  DosFile file(std::fopen(host.c_str(), mode));
  last_open_error = file ? 0 : DosErrorNumber(errno, kRuntimeErrorReadFault);
  return file;
}

bool HasExtension(const std::string& dos_name) {
  size_t last = dos_name.find_last_of("\\/:");
  return dos_name.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
}

int OpenErrorNumber() { return last_open_error ? last_open_error : kRuntimeErrorReadFault; }

std::optional<long> FileSize(FILE* file) {
  if (!file || std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
  long size = std::ftell(file);
  if (size < 0) return std::nullopt;
  return size;
}

std::optional<long> StoredFileSize(FILE* file) {
  struct stat info;
  if (!file || fstat(fileno(file), &info) != 0) return std::nullopt;
  return long(info.st_size);
}

bool TruncateFile(FILE* file, long size) {
  if (!file || size < 0) return false;
  // Bytes the disk refused must not reach it later, when the file is closed.
  if (std::fflush(file) != 0) __fpurge(file);
  return ftruncate(fileno(file), off_t(size)) == 0;
}

bool SyncFile(FILE* file) {
  return file && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool DosFileExists(const std::string& dos_path) {
  std::string host = HostPath(dos_path);
  return Exists(host) && !IsDirectory(host);
}

bool DosDelete(const std::string& dos_path) { return unlink(HostPath(dos_path).c_str()) == 0; }

bool DosRename(const std::string& from, const std::string& to) {
  return std::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

bool DosMakeDirectory(const std::string& dos_path) {
  std::string host = HostPath(dos_path);
  return mkdir(host.c_str(), 0777) == 0 || IsDirectory(host);
}

bool CreateEmptyFile(const std::string& dos_path) {
  DosFile f = DosOpen(dos_path, "wb");
  return f && f.Close();
}

namespace {

// The temporary file of a replace under way, for a terminating signal to remove.
char pending_replacement[4096];
std::atomic<bool> replacement_pending{false};

void RemoveAndDie(int sig) {
  RemovePendingReplacement();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Where nothing else handles the terminating signals, they remove the temporary file
// before the process ends as it would have.
void GuardTerminationOnce() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = RemoveAndDie;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

// Holds the temporary name while the file is written; it is gone on every way out.
struct PendingReplacement {
  explicit PendingReplacement(const std::string& temp) {
    GuardTerminationOnce();
    std::snprintf(pending_replacement, sizeof pending_replacement, "%s", temp.c_str());
    replacement_pending = true;
  }
  ~PendingReplacement() {
    replacement_pending = false;
    unlink(pending_replacement);  // gone already when the rename took it
  }
};

bool IsReplaceLeftover(const std::string& name, const std::string& target_name) {
  std::string prefix = target_name + ".new";
  if (name.size() <= prefix.size() || strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

void RemovePendingReplacement() {
  if (replacement_pending.exchange(false)) unlink(pending_replacement);
}

bool ReplaceFile(const std::string& dos_path, const std::string& bytes) {
  std::string target = HostPath(dos_path);
  std::string temp = target + ".new" + std::to_string(getpid());
  if (temp.size() >= sizeof pending_replacement) return false;
  PendingReplacement pending(temp);
  DosFile f(std::fopen(temp.c_str(), "wb"));
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = f.Close() && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  return ok;
}

void RemoveReplaceLeftovers(const std::string& dos_path) {
  std::string target = HostPath(dos_path);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* entry = readdir(d))
    if (IsReplaceLeftover(entry->d_name, name)) unlink((dir + entry->d_name).c_str());
  closedir(d);
}

bool OpenText(DosTextReader& reader, const std::string& dos_path) {
  StartText(reader, DosOpen(dos_path, "rb"));
  return bool(reader.file);
}

void StartText(DosTextReader& reader, DosFile file) {
  reader.file = std::move(file);
  reader.block.clear();
  reader.at = 0;
  reader.after_cr = false;
  reader.at_end = !reader.file;
  reader.failed = false;
}

namespace {

constexpr char kTextEnd = 0x1A;  // Ctrl-Z
constexpr size_t kTextBlockBytes = 16384;

// Bytes are waiting in the block, reading the next one when it is used up; false at
// the end of the file (or a failed read).
bool TextBytesWaiting(DosTextReader& reader) {
  if (reader.at < reader.block.size()) return true;
  if (reader.at_end) return false;
  reader.block.resize(kTextBlockBytes);
  size_t got = std::fread(reader.block.data(), 1, reader.block.size(), reader.file);
  reader.block.resize(got);
  reader.at = 0;
  if (got == 0) {
    reader.failed = std::ferror(reader.file) != 0;
    reader.at_end = true;
    return false;
  }
  return true;
}

// The first CR, LF or Ctrl-Z in [begin, end), or end: memchr looks for the LF a whole
// line at a time, and the other two are only looked for before it.
const char* LineStop(const char* begin, const char* end) {
  const char* stop = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
  if (!stop) stop = end;
  for (char c : {'\r', kTextEnd})
    if (const void* at = std::memchr(begin, c, size_t(stop - begin))) stop = static_cast<const char*>(at);
  return stop;
}

// Past the LF of a CR LF whose CR ended the last line, once bytes are there to look at.
void SkipLfAfterCr(DosTextReader& reader) {
  if (!reader.after_cr || !TextBytesWaiting(reader)) return;
  reader.after_cr = false;
  if (reader.block[reader.at] == '\n') ++reader.at;
}

}  // namespace

bool ReadTextLine(DosTextReader& reader, std::string& line) {
  line.clear();
  bool got_any = false;
  SkipLfAfterCr(reader);
  while (TextBytesWaiting(reader)) {
    const char* begin = reader.block.data() + reader.at;
    const char* end = reader.block.data() + reader.block.size();
    const char* stop = LineStop(begin, end);
    line.append(begin, stop);
    got_any = got_any || stop > begin;
    reader.at += size_t(stop - begin);
    if (stop == end) continue;
    if (*stop == kTextEnd) {
      reader.at_end = true;
      reader.block.clear();
      reader.at = 0;
      return got_any;
    }
    ++reader.at;
    reader.after_cr = *stop == '\r';
    return true;
  }
  return got_any;
}

bool TextAtEnd(DosTextReader& reader) {
  SkipLfAfterCr(reader);
  return !TextBytesWaiting(reader) || reader.block[reader.at] == kTextEnd;
}

bool TextReadFailed(const DosTextReader& reader) { return reader.failed; }

void CloseText(DosTextReader& reader) { reader.file.Close(); }

bool ReadTextLines(const std::string& dos_path, std::vector<std::string>& lines) {
  lines.clear();
  DosTextReader reader;
  if (!OpenText(reader, dos_path)) return false;
  std::string line;
  while (ReadTextLine(reader, line)) lines.push_back(line);
  CloseText(reader);
  return true;
}

bool WriteTextLines(const std::string& dos_path, const std::vector<std::string>& lines) {
  DosFile f = DosOpen(dos_path, "wb");
  if (!f) return false;
  bool ok = true;
  for (const std::string& l : lines) {
    ok = std::fwrite(l.data(), 1, l.size(), f) == l.size() && ok;
    ok = std::fwrite("\r\n", 1, 2, f) == 2 && ok;
  }
  return f.Close() && ok;
}

void MakeNewFilesPrivate() { umask(077); }

}  // namespace zun
