// An open file held by an object: closed when it goes out of scope, so no way out of a
// function leaves it open. Close() closes early and reports whether the buffered bytes
// reached the file, for writers that must know.
#pragma once
#include <cstdio>
#include <utility>

namespace zun {

class DosFile {
 public:
  DosFile() = default;
  explicit DosFile(FILE* file) : file_(file) {}
  ~DosFile() { Close(); }
  DosFile(DosFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  DosFile& operator=(DosFile&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // The stream, for the stdio calls. Not from a temporary: that would close at once.
  operator FILE*() const& { return file_; }
  operator FILE*() const&& = delete;
  FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }

  // False when the close failed (a write fault); closing nothing succeeds.
  bool Close() { return !file_ || std::fclose(std::exchange(file_, nullptr)) == 0; }

 private:
  FILE* file_ = nullptr;
};

}  // namespace zun
