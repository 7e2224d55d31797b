#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zun {
namespace {

constexpr long kPage = 4096;
constexpr const char* kFiller = ".filler";

}  // namespace

SmallDisk::SmallDisk(int pages, const std::string& folder) {
  outside_ = std::filesystem::current_path().string();
  path_ = outside_ + "/" + folder;
  std::error_code ignored;
  std::filesystem::create_directory(path_, ignored);
  std::string options = "size=" + std::to_string(long(pages) * kPage) + ",mode=0777";
  if (mount("zuntest", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
           "): the full-disk cases need the right to mount";
    return;
  }
  ready_ = chdir(path_.c_str()) == 0;
  if (!ready_) why_ = "cannot enter the small disk";
}

SmallDisk::~SmallDisk() {
  if (chdir(outside_.c_str()) != 0) return;
  umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void SmallDisk::LeavePagesFree(int pages) {
  std::vector<char> page(kPage, 'f');
  int fd = open(kFiller, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  long written = 0;
  while (write(fd, page.data(), page.size()) == ssize_t(page.size())) written += kPage;
  if (ftruncate(fd, written - long(pages) * kPage > 0 ? written - long(pages) * kPage : 0) != 0) {
  }
  close(fd);
}

bool SmallDisk::MakeReadOnly() {
  return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "") == 0;
}

}  // namespace zun
