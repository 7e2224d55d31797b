#include <string>

#include "numforge/numforge.h"
#include "pc/dosfs.h"
#include "shared/conference_record.h"
#include "shared/text.h"

namespace zun {
namespace {
constexpr size_t kLineWidth = 80;  // longer CNUMS.TXT lines are cut
}  // namespace

void CompileConferences(FILE* out) {
  DosTextReader reader;
  if (!OpenText(reader, "CNUMS.TXT")) {
    std::fputs("\nNUMFORGE => Error: CNUMS.TXT not found!\n", out);
    return;
  }
  std::string records;
  std::string line;
  while (ReadTextLine(reader, line)) {
    line = Cut(line, kLineWidth);
    if (IsConferenceComment(line)) continue;
    ConferenceRecord record = ParseConferenceLine(line);
    std::fprintf(out, "%d,%d\n", record.BaseNumber, record.SecondNumber);
    uint8_t bytes[kConferenceRecordSize];
    PackConferenceRecord(record, bytes);
    records.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  CloseText(reader);
  if (!ReplaceFile("CNUMS.DAT", records)) {
    std::fputs("\nNUMFORGE => Error: CNUMS.DAT could not be written!\n", out);
    return;
  }
  std::fputs("\nNUMFORGE => New CNUMS.DAT compiled.\n", out);
}

}  // namespace zun
