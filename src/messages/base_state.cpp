// The node's message base state and the names of a base's files.
#include <string>

#include "messages/message_base.h"
#include "node/node.h"

namespace zun {

int32_t CurrentBaseNumber = 0;
int32_t PackOffset = 0;
MessageHeader CurrentHeader;
int CurrentLineCount = 0;
bool AnonymousBase = false;
int32_t MemorisedMessage = 0;
std::array<std::string, kMessageLineCount + 1> MessageLines;

void ClearMessageLines() {
  for (std::string& line : MessageLines) line.clear();
}

std::string BaseText(int32_t base) { return std::to_string(base); }

std::string BaseFileName(const std::string& base_text, const std::string& ext) {
  return "M" + base_text + ext;
}

std::string BaseTitleFile(const std::string& base_text) {
  return NodeConfig.TextDirectory + "\\TEXT." + base_text;
}

bool IsPlainBaseText(const std::string& text) {
  return text.find_first_of("\\/:.") == std::string::npos;
}

}  // namespace zun
