// M<n>.USR, the base descriptor: an optional pack line, the name line, the access list.

#include "messages/message_base.h"
#include "messages/messages.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/text.h"

namespace zun {

bool ParsePackLine(const std::string& line, int32_t* offset) {
  if (line.compare(0, 5, "PACK:") != 0) return false;
  long value = line.size() > 6 ? ParseDecimal(line.substr(6)) : 0;
  if (offset) *offset = int32_t(value);
  return true;
}

std::string ReadBaseDescriptor(int32_t base) {
  DosTextReader reader;
  if (!OpenText(reader, BaseFileName(BaseText(base), ".USR"))) RuntimeError(OpenErrorNumber());
  std::string line;
  ReadTextLine(reader, line);
  PackOffset = 0;
  if (ParsePackLine(line, &PackOffset)) {
    ReadTextLine(reader, line);
    // A second pack line directly after the first is passed over.
    if (ParsePackLine(line, nullptr)) ReadTextLine(reader, line);
  }
  CloseText(reader);
  return Cut(line, kBaseNameWidth);
}

void StartInBaseZero() {
  AnonymousBase = false;
  CurrentBaseName = ReadBaseDescriptor(0);
  CurrentBaseNumber = 0;
  MemorisedMessage = 0;
}

}  // namespace zun
