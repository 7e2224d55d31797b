// A fresh temporary directory that is the current directory (and drive C:) for one test.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zun {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zun_test_XXXXXX";
    path_ = mkdtemp(tmpl);
    if (!getcwd(old_, sizeof old_)) old_[0] = 0;
    if (chdir(path_.c_str()) != 0) path_.clear();
    setenv("ZUN_DRIVE_C", path_.c_str(), 1);
  }
  ~TempDir() {
    unsetenv("ZUN_DRIVE_C");
    if (old_[0] && chdir(old_) != 0) return;
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }
  const std::string& path() const { return path_; }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) const { return access((path_ + "/" + name).c_str(), F_OK) == 0; }

 private:
  std::string path_;
  char old_[4096];
};

}  // namespace zun
