// A message written to any base through the open-base operations, leaving the
// caller's current base, its numbering and the buffers as they were (offline replies
// land in several bases while the caller stays where they are).
#include <utility>

#include "messages/message_base.h"
#include "messages/messages.h"

namespace zun {

bool PostMessage(int32_t base, MessageHeader& header, const std::vector<std::string>& lines) {
  BaseDescriptor descriptor;
  if (!ReadDescriptorFile(BaseText(base), descriptor)) return false;
  bool was_open = BaseIsOpen();
  int32_t current_pack = PackOffset;
  MessageHeader current_header = std::move(CurrentHeader);
  int current_count = CurrentLineCount;
  std::array<std::string, kMessageLineCount + 1> current_lines = std::move(MessageLines);

  ClearMessageLines();
  int count = 0;
  for (const std::string& line : lines) {
    if (count == kMaxStoredLines || count == kMessageLineCount) break;
    MessageLines[size_t(++count)] = line;
  }
  PackOffset = descriptor.PackOffset;
  CurrentHeader = header;
  OpenBase(base);
  bool saved = AppendMessage(count);
  header = CurrentHeader;
  CloseBase();

  PackOffset = current_pack;
  CurrentHeader = std::move(current_header);
  CurrentLineCount = current_count;
  MessageLines = std::move(current_lines);
  if (was_open) OpenBase(CurrentBaseNumber);
  return saved;
}

}  // namespace zun
