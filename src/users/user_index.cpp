// Users.Idx: one line per registered caller, the record number padded with blanks to
// ten characters and then the name, in order of registration.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/text.h"
#include "users/index_file.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kNumberColumn = 10;
constexpr size_t kNumberReadWidth = 5;
constexpr int kCtrlZ = 0x1A;

// The record number of a line: its first five characters up to the first blank.
// False when they are not a record number.
bool LineNumber(const std::string& line, int& number) {
  std::string field = Cut(line, kNumberReadWidth);
  field = field.substr(0, field.find(' '));
  bool ok = false;
  long value = ParseDecimal(field, &ok);
  ok = ok && value >= 1;
  // A line such as "-3   NAME" names no record: FindUser must not give -3 back.
  number = ok ? int(value) : 0;
  return ok;
}

// The line's name column, upper-cased and without trailing blanks, is `wanted`.
bool HoldsName(const std::string& line, const std::string& wanted) {
  size_t end = line.size();
  while (end > kNumberColumn && line[end - 1] == ' ') --end;
  if (end < kNumberColumn || end - kNumberColumn != wanted.size()) return false;
  for (size_t k = 0; k < wanted.size(); ++k) {
    char c = line[kNumberColumn + k];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != wanted[k]) return false;
  }
  return true;
}

// Calls visit(line) for each line from the first until it returns true (an index of
// thousands of callers is searched at every login: the reader takes it in blocks).
template <typename Visit>
void ScanIndex(Visit visit) {
  DosFile file = OpenUserIndex();
  if (std::fseek(file, 0, SEEK_SET) != 0) RuntimeError(kRuntimeErrorReadFault);
  DosTextReader reader;
  StartText(reader, std::move(file));
  std::string line;
  while (ReadTextLine(reader, line))
    if (visit(line)) break;
  if (TextReadFailed(reader)) RuntimeError(kRuntimeErrorReadFault);
}

// Where an appended line goes: over any Ctrl-Z marks at the end (a reader stops at the
// first one, so a line behind them would be lost), with a line end first when the last
// line has none (or the new line would be glued to it).
long AppendPosition(FILE* file, bool& needs_line_end) {
  if (std::fseek(file, 0, SEEK_END) != 0) RuntimeError(kRuntimeErrorReadFault);
  long end = std::ftell(file);
  if (end < 0) RuntimeError(kRuntimeErrorReadFault);
  int last = 0;
  while (end > 0) {
    if (std::fseek(file, end - 1, SEEK_SET) != 0) RuntimeError(kRuntimeErrorReadFault);
    last = std::fgetc(file);
    if (last == EOF) RuntimeError(kRuntimeErrorReadFault);
    if (last != kCtrlZ) break;
    --end;
  }
  needs_line_end = end > 0 && last != '\n' && last != '\r';
  return end;
}

}  // namespace

bool UserNumberFits(int number) { return number >= 1 && number <= kMaxUserNumber; }

int FindUser(const std::string& name) {
  // The whole name: a part of one must never reach another caller's account.
  std::string wanted = UpperStr(TrimBlanks(name));
  if (wanted.empty()) return 0;
  int found = 0;
  ScanIndex([&](const std::string& line) {
    if (!HoldsName(line, wanted)) return false;
    LineNumber(line, found);
    return true;
  });
  return found;
}

int NextUserNumber() {
  int last = 0;
  ScanIndex([&](const std::string& line) {
    int number;
    if (LineNumber(line, number)) last = number;
    return false;
  });
  return last + 1;
}

bool AddIndexLine(int number, const std::string& name) {
  std::string line = std::to_string(number);
  if (line.size() < kNumberColumn) line += std::string(kNumberColumn - line.size(), ' ');
  line += name + "\r\n";
  DosFile file = OpenUserIndex();
  bool needs_line_end = false;
  long position = AppendPosition(file, needs_line_end);
  if (needs_line_end) line = "\r\n" + line;
  if (std::fseek(file, position, SEEK_SET) != 0) RuntimeError(kRuntimeErrorWriteFault);
  bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
            std::fflush(file) == 0;
  if (!ok) TruncateFile(file, position);
  return file.Close() && ok;
}

bool RemoveIndexLine(int number) {
  std::string kept;
  bool found = false;
  ScanIndex([&](const std::string& line) {
    int n = 0;
    if (LineNumber(line, n) && n == number) found = true;
    else kept += line + "\r\n";
    return false;
  });
  if (!found) return true;
  // Written over the file in place and cut to its new length: the registration lock
  // is held on this file, so it is not replaced by another.
  DosFile file = OpenUserIndex();
  bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(kept.data(), 1, kept.size(), file) == kept.size() &&
            std::fflush(file) == 0 && TruncateFile(file, long(kept.size()));
  return file.Close() && ok;
}

void RemoveUnfinishedRegistration() {
  if (!DosFileExists("ZUN.USR") || !DosFileExists(kUserIndexName)) return;
  LockUserIndex();
  std::optional<long> size;
  {
    DosFile users = DosOpen("ZUN.USR", "rb");
    size = FileSize(users);
  }
  int indexed = NextUserNumber() - 1;
  long whole = size ? *size / long(kUserRecordSize) : 0;
  // Only the one record a registration adds at a time, never records the index lost
  // some other way, and nothing on a board whose index is empty.
  bool torn = size && *size % long(kUserRecordSize) != 0;
  if (size && indexed >= 1 && whole <= indexed + 1 && (torn || whole == indexed + 1))
    CutUserFile(int(std::min(whole, long(indexed))));
  UnlockUserIndex();
}

}  // namespace zun
