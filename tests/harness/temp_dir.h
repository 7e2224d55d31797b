// Temporary directories of the tests and the benchmarks, removed on every way out.
#pragma once
#include <string>

namespace zun {

// A new empty directory prefix_XXXXXX in the system's temporary folder; "" when it
// cannot be made.
std::string TempDir(const std::string& prefix = "zun_test");
// Removes the directory and all in it (nothing for "").
void RemoveTree(const std::string& dir);

// A directory that is removed with all in it when this ends.
class TemporaryDir {
 public:
  explicit TemporaryDir(const std::string& prefix = "zun_test") : path_(TempDir(prefix)) {}
  ~TemporaryDir() { RemoveTree(path_); }
  TemporaryDir(const TemporaryDir&) = delete;
  TemporaryDir& operator=(const TemporaryDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zun
