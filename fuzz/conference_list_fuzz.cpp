// CNUMS.TXT: each line as comment or entry, then the whole file compiled by NUMFORGE
// into CNUMS.DAT, which must hold one record per entry with the numbers read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "numforge/numforge.h"
#include "pc/dosfs.h"
#include "shared/conference_record.h"

using namespace zun;

namespace {

std::string ReadWhole(const std::string& name) {
  std::string bytes;
  DosFile f = DosOpen(name, "rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory scratch;
  std::string expected;
  for (const std::string& full : InputTextLines("CNUMS.TXT", data, size)) {
    std::string line = full.substr(0, 80);  // NUMFORGE's line width
    if (IsConferenceComment(line)) continue;
    uint8_t bytes[kConferenceRecordSize];
    PackConferenceRecord(ParseConferenceLine(line), bytes);
    expected.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    ConferenceRecord back = UnpackConferenceRecord(bytes);
    FuzzCheck(back.BaseNumber == ParseConferenceLine(line).BaseNumber, "record round trip");
  }
  DosFile out(std::fopen("/dev/null", "w"));
  FuzzCheck(out != nullptr, "no /dev/null");
  CompileConferences(out);
  FuzzCheck(ReadWhole("CNUMS.DAT") == expected, "CNUMS.DAT differs from the lines read");
  return 0;
}
