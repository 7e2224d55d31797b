#include "harness/board_dir.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "harness/child_process.h"
#include "harness/programs.h"
#include "harness/temp_dir.h"

namespace zun {

BoardDir::BoardDir(const std::string& prefix, const std::string& existing)
    : path_(existing.empty() ? TempDir(prefix) : existing), owned_(existing.empty()) {}

BoardDir::~BoardDir() {
  if (owned_) RemoveTree(path_);
}

std::string BoardDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void BoardDir::Write(const std::string& name, const std::string& bytes) const {
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) MakeFolder(name.substr(0, slash));
  std::ofstream(File(name), std::ios::binary) << bytes;
}

bool BoardDir::Exists(const std::string& name) const { return access(File(name).c_str(), F_OK) == 0; }

void BoardDir::MakeFolder(const std::string& name) const {
  std::error_code error;
  std::filesystem::create_directories(File(name), error);
  if (error) std::fprintf(stderr, "cannot make %s on the board: %s\n", name.c_str(), error.message().c_str());
}

void BoardDir::MakeStarterBoard(int nodes) const {
  RunQuietly({BinaryPath("tools/zunnewboard"), path_, "--nodes", std::to_string(nodes)}, path_);
}

void BoardDir::SetConfig(int node, const std::vector<std::string>& assignments) const {
  // Unchecked: tests also give the node values a sysop's zuncnf refuses, to see it cope.
  std::vector<std::string> argv = {BinaryPath("tools/zuncnf"), "set", "--unchecked",
                                   File("ZUN" + std::to_string(node) + ".CNF")};
  argv.insert(argv.end(), assignments.begin(), assignments.end());
  RunQuietly(argv, path_);
}

}  // namespace zun
