#include "shared/conference_record.h"

#include "shared/bytes.h"
#include "shared/text.h"

namespace zun {

void PackConferenceRecord(const ConferenceRecord& record, uint8_t* bytes) {
  PutI16(bytes, record.BaseNumber);
  PutI16(bytes + 2, record.SecondNumber);
}

ConferenceRecord UnpackConferenceRecord(const uint8_t* bytes) {
  return ConferenceRecord{GetI16(bytes), GetI16(bytes + 2)};
}

bool IsConferenceComment(const std::string& line) { return line.compare(0, 2, "/*") == 0; }

int16_t ColumnNumber(const std::string& line, size_t first, size_t last) {
  if (line.size() < first) return 0;
  bool ok = false;
  long value = ParseDecimal(line.substr(first - 1, last - first + 1), &ok);
  if (!ok || value < INT16_MIN || value > INT16_MAX) return 0;
  return int16_t(value);
}

ConferenceRecord ParseConferenceLine(const std::string& line) {
  return ConferenceRecord{ColumnNumber(line, 1, 3), ColumnNumber(line, 10, 18)};
}

}  // namespace zun
