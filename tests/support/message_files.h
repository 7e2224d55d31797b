// Message base files laid out for a test.
#pragma once
#include <cstdint>
#include <string>

#include "support/test_board.h"

namespace zun {

// A base is named by its number as it stands in the file names ("0", "05").

// No messages: empty M<n>.MES and M<n>.TXT, and M<n>.USR with the descriptor lines.
void WriteEmptyBase(const TestBoard& board, const std::string& n, const std::string& descriptor);
// M<n>.LMR with a zero last-read pointer for each of records 0 to slots - 1.
void WriteLastReadFile(const TestBoard& board, const std::string& n, int32_t slots);

}  // namespace zun
