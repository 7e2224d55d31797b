#include "support/message_files.h"

#include "messages/message_base.h"

namespace zun {

void WriteEmptyBase(const TestBoard& board, const std::string& n, const std::string& descriptor) {
  std::string m = "M" + n;
  board.Write(m + ".MES", "");
  board.Write(m + ".TXT", "");
  board.Write(m + ".USR", descriptor);
}

void WriteLastReadFile(const TestBoard& board, const std::string& n, int32_t slots) {
  board.Write("M" + n + ".LMR", std::string(size_t(slots) * kLastReadSize, '\0'));
}

}  // namespace zun
