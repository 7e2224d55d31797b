// A small tmpfs mounted on a folder of the current directory and entered, to see what
// saves do when the disk is full or read-only. Mounting needs the right to mount (root
// here, often not in CI): without it ready() is false and why() says so, for the skip.
#pragma once
#include <string>

namespace zun {

class SmallDisk {
 public:
  // pages of 4 KiB; the folder is made beside the current directory's files.
  explicit SmallDisk(int pages, const std::string& folder = "DISK");
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  // Fills the disk, then frees the given number of pages again.
  void LeavePagesFree(int pages);
  // The disk read-only from now on (its files stay readable).
  bool MakeReadOnly();

 private:
  std::string path_;
  std::string outside_;
  bool ready_ = false;
  std::string why_;
};

}  // namespace zun
