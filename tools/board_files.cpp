#include "tools/board_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/cnf_text.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

bool CreateBoard(const BoardOptions& options, std::string* error) {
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
  for (int n = 1; n <= options.nodes; ++n) {
    fs::path cnf = dir / ("ZUN" + std::to_string(n) + ".CNF");
    if (!WriteFile(cnf, std::string(reinterpret_cast<char*>(record), sizeof record))) {
      *error = "cannot write " + cnf.string();
      return false;
    }
  }
  // The board's text files, menus and prompts are copied as they stand.
  if (fs::is_directory(data / "files")) {
    fs::copy(data / "files", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy the board files: " + ec.message();
      return false;
    }
  }
  for (const char* sub : {"TEXT", "UPLOAD", "FILES"}) fs::create_directories(dir / sub, ec);
  return true;
}

}  // namespace zun
