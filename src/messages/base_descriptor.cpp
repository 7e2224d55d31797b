// M<n>.USR, the base descriptor: an optional pack line, the name line, the access list.

#include "messages/message_base.h"
#include "messages/messages.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/text.h"
#include "users/users.h"

namespace zun {

bool ParsePackLine(const std::string& line, int32_t* offset) {
  if (line.compare(0, 5, "PACK:") != 0) return false;
  long value = line.size() > 6 ? ParseDecimal(line.substr(6)) : 0;
  if (offset) *offset = int32_t(value);
  return true;
}

std::string ReadBaseDescriptor(int32_t base) {
  FinishPendingPack(BaseText(base));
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

bool ReadDescriptorFile(const std::string& base_text, BaseDescriptor& out) {
  out = BaseDescriptor{};
  FinishPendingPack(base_text);
  DosTextReader reader;
  if (!OpenText(reader, BaseFileName(base_text, ".USR"))) return false;
  std::string line;
  ReadTextLine(reader, line);
  if (ParsePackLine(line, &out.PackOffset)) ReadTextLine(reader, line);
  out.Name = Cut(line, kBaseNameWidth);
  while (ReadTextLine(reader, line)) {
    std::string name = UpperStr(TrimRight(line));
    if (!name.empty()) out.Access.push_back(name);
  }
  CloseText(reader);
  return true;
}

bool DescriptorAdmits(const BaseDescriptor& descriptor, const std::string& caller_name) {
  if (descriptor.Access.empty()) return true;
  std::string caller = UpperStr(TrimRight(caller_name));
  for (const std::string& name : descriptor.Access)
    if (name == caller) return true;
  return false;
}

bool BaseOpenToCaller(int32_t base, BaseDescriptor& descriptor) {
  std::string text = BaseText(base);
  if (!DosFileExists(BaseTitleFile(text)) || !DosFileExists(BaseFileName(text, ".MES"))) return false;
  return ReadDescriptorFile(text, descriptor) && DescriptorAdmits(descriptor, CurrentUser.Name);
}

void StartInBaseZero() {
  AnonymousBase = false;
  CurrentBaseName = ReadBaseDescriptor(0);
  CurrentBaseNumber = 0;
  MemorisedMessage = 0;
}

}  // namespace zun
