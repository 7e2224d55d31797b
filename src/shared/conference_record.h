// CNUMS.DAT, the compiled conference list: 4-byte records with no header, written by
// NUMFORGE from the sysop's CNUMS.TXT and read by zun at the start of each session.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zun {

constexpr size_t kConferenceRecordSize = 4;

struct ConferenceRecord {
  int16_t BaseNumber = 0;
  int16_t SecondNumber = 0;  // carried along, not used by zun
};

void PackConferenceRecord(const ConferenceRecord& record, uint8_t* bytes);
ConferenceRecord UnpackConferenceRecord(const uint8_t* bytes);

// CNUMS.TXT: a line beginning "/*" is a comment; any other line is an entry (an empty
// line too) with the base number in columns 1 to 3 and the second number in columns
// 10 to 18.
bool IsConferenceComment(const std::string& line);
ConferenceRecord ParseConferenceLine(const std::string& line);
// A number field of a fixed-column line: columns first..last (1-based), cut at the end
// of the line; blanks may come before the digits, nothing after them. Anything else,
// an empty field, or a value outside signed 16 bits reads as 0.
int16_t ColumnNumber(const std::string& line, size_t first, size_t last);

}  // namespace zun
