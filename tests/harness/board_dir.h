// A board's directory for a test or a benchmark: a temporary directory removed at the
// end, with its files at hand by their names relative to it ("TEXT/NEWS", "ZUN.USR").
#pragma once
#include <string>
#include <vector>

namespace zun {

class BoardDir {
 public:
  // prefix names the temporary directory, so a board left behind tells whose it was.
  // An existing directory instead is used as it is and left for its owner to remove.
  explicit BoardDir(const std::string& prefix = "zun_board", const std::string& existing = "");
  ~BoardDir();
  BoardDir(const BoardDir&) = delete;
  BoardDir& operator=(const BoardDir&) = delete;

  const std::string& path() const { return path_; }
  bool owned() const { return owned_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Read(const std::string& name) const;  // "" when missing
  void Write(const std::string& name, const std::string& bytes) const;  // folders made
  bool Exists(const std::string& name) const;
  void MakeFolder(const std::string& name) const;  // with the folders above it

  // A starter board made by zunnewboard; then fields changed with zuncnf set.
  void MakeStarterBoard(int nodes = 1) const;
  void SetConfig(int node, const std::vector<std::string>& assignments) const;

 private:
  std::string path_;
  bool owned_ = true;
};

}  // namespace zun
