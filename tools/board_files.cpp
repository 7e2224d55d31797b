#include "tools/board_files.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "shared/first_password.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "shared/user_record.h"
#include "tools/cnf_text.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

constexpr int kBaseZeroUsers = 10000;  // LastRead records: record 0 and users 1-9999

bool ReadFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Writes a file the board does not have yet; an existing one is left as it is.
bool WriteNew(const fs::path& path, const std::string& bytes, std::string* error) {
  if (fs::exists(path)) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) *error = "cannot write " + path.string();
  return bool(out);
}

bool CopyMissing(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it); it.increment(ec)) {
    fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory()) {
      fs::create_directories(target, ec);
    } else if (!fs::exists(target)) {
      // A copy keeps its source's modes; answer files and lists fill with callers' data.
      fs::copy_file(it->path(), target, ec);
      if (!ec) fs::permissions(target, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ec);
    }
    if (ec) break;
  }
  if (ec) *error = "cannot copy the board files: " + ec.message();
  return !ec;
}

std::string MadeUpPassword() {
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device random;
  std::string pw;
  for (int i = 0; i < 10; ++i) pw += kChars[random() % (sizeof kChars - 1)];
  return pw;
}

std::string Today() {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  return FormatDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

UserRecord SysopRecord(const std::string& name, const std::string& password, int level) {
  UserRecord u;
  u.Name = UpperStr(name);
  u.From = "THE BOARD, HERE";
  u.Phone = "(000)000-0000";
  u.DOB = "01/01/70";
  u.Computer = "PC";
  u.Password = Scramble(UpperStr(password), PasswordKey);
  u.FirstCall = Today();
  u.LastCall = "no calls";
  u.SecLevel = int16_t(level);
  u.CurrentBase = "AN";
  u.HelpLev = 3;
  u.TimeLeft = 60;
  u.LstDLchk = "00-00-00";
  u.Option1 = "1";
  u.Option2 = "|";
  return u;
}

// Node 1's prompt files and first menu, copied for every further node.
bool CopyPerNodeFiles(const fs::path& dir, int nodes, std::string* error) {
  for (int n = 2; n <= nodes; ++n) {
    std::string suffix = std::to_string(n);
    for (const auto& [first, other] : {std::pair{"ZUN1.TXT", "ZUN" + suffix + ".TXT"},
                                       std::pair{"CZUN1.TXT", "CZUN" + suffix + ".TXT"},
                                       std::pair{"MENU1.DEF", "MENU" + suffix + ".DEF"}}) {
      std::string bytes;
      if (ReadFile(dir / first, &bytes) && !WriteNew(dir / other, bytes, error)) return false;
    }
  }
  return true;
}

}  // namespace

bool CreateBoard(const BoardOptions& options, BoardResult* result, std::string* error) {
  std::error_code ec;
  fs::path dir = options.directory;
  fs::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  fs::path data = options.data_dir;
  std::string config_text;
  if (!ReadFile(data / "config.txt", &config_text)) {
    *error = "cannot read " + (data / "config.txt").string();
    return false;
  }
  uint8_t record[kNodeConfigSize];
  std::memset(record, 0, sizeof record);
  if (!BuildConfigText(config_text, record, error)) return false;
  // The sysop named here is the one messages to the sysop reach.
  if (!options.sysop_name.empty()) {
    NodeConfigRecord named = UnpackConfig(record);
    named.SysopName = UpperStr(options.sysop_name);
    PackConfig(named, record);
  }
  std::string defaults(reinterpret_cast<char*>(record), sizeof record);
  if (!WriteNew(dir / "ZUN1.CNF", defaults, error)) return false;
  // Further nodes start from node 1's configuration as the sysop has made it: every
  // node of a board answers as the same board. A file too short to be one is not used.
  std::string first;
  if (!ReadFile(dir / "ZUN1.CNF", &first) || first.size() < kNodeConfigSize) first = defaults;
  first.resize(kNodeConfigSize);
  for (int n = 2; n <= options.nodes; ++n) {
    if (!WriteNew(dir / ("ZUN" + std::to_string(n) + ".CNF"), first, error)) return false;
  }
  if (fs::is_directory(data / "files") && !CopyMissing(data / "files", dir, error)) return false;
  if (!CopyPerNodeFiles(dir, options.nodes, error)) return false;
  for (const char* sub : {"TEXT", "UPLOAD", "FILES", "D"}) fs::create_directories(dir / sub, ec);

  NodeConfigRecord config = UnpackConfig(record);
  result->sysop_name = UpperStr(options.sysop_name.empty() ? config.SysopName : options.sysop_name);
  if (!fs::exists(dir / "ZUN.USR")) {
    result->password = options.password.empty() ? MadeUpPassword() : options.password;
    uint8_t bytes[kUserRecordSize];
    PackUser(SysopRecord(result->sysop_name, result->password, config.SysopLevel), bytes);
    if (!WriteNew(dir / "ZUN.USR", std::string(reinterpret_cast<char*>(bytes), sizeof bytes), error)) return false;
    std::string index_line = "1" + std::string(9, ' ') + result->sysop_name + "\r\n";
    if (!WriteNew(dir / "Users.Idx", index_line, error)) return false;
    result->user_file_made = true;
    // A made-up password is shown once, on a screen the board soon draws over.
    if (options.password.empty() && !WriteFirstPasswordFile(dir.string(), result->sysop_name, result->password)) {
      *error = "cannot write " + (dir / kFirstPasswordFile).string();
      return false;
    }
  }
  if (!WriteNew(dir / "Users.Idx", "", error)) return false;
  // Message base 0, where every session starts.
  if (!WriteNew(dir / "M0.MES", "", error) || !WriteNew(dir / "M0.TXT", "", error) ||
      !WriteNew(dir / "M0.LMR", std::string(size_t(kBaseZeroUsers) * 4, '\0'), error))
    return false;
  return true;
}

}  // namespace zun
