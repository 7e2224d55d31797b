// Appending an upload's description line to its file list.
#include <cstdio>
#include <string>

#include "files/files_internal.h"

namespace zun {
namespace {

constexpr int kCtrlZ = 0x1A;

// The byte at offset from the end, or EOF.
int ByteFromEnd(FILE* file, long offset, long size) {
  if (size < offset || std::fseek(file, size - offset, SEEK_SET) != 0) return EOF;
  return std::fgetc(file);
}

}  // namespace

bool ListOpensForAppend(const std::string& dos_path) {
  // Appending never makes a list: a number without a list is refused.
  DosFile file = DosOpen(dos_path, "r+b");
  if (!file) return false;
  return true;
}

bool AppendListLine(const std::string& dos_path, const std::string& line) {
  DosFile file = DosOpen(dos_path, "r+b");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(file) : -1;
  ok = size >= 0;
  // A list an editor ended with Ctrl-Z gets the line in place of the Ctrl-Z, where a
  // reader still finds it; a last line without its CR LF is ended first, so the new
  // line does not run on from it.
  long write_at = size;
  if (ok && ByteFromEnd(file, 1, size) == kCtrlZ) --write_at;
  std::string text = line + "\r\n";
  if (ok && write_at > 0 && ByteFromEnd(file, size - write_at + 1, size) != '\n') text = "\r\n" + text;
  ok = ok && std::fseek(file, write_at, SEEK_SET) == 0 &&
       std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  // A full disk took part of the line: the list goes back to what it held.
  if (!ok && size >= 0) TruncateFile(file, size);
  if (!file.Close()) ok = false;
  return ok;
}

}  // namespace zun
