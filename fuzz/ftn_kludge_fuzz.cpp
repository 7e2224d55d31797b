// The kludge parser: any text comes apart into parts that put together again come
// apart the same way, and no line a reader is shown is one it must not see.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ftn/ftn.h"
#include "fuzz_support.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  MessageBody body = ParseMessageBody(text);
  for (const std::string& line : body.lines) {
    FuzzCheck(!IsHiddenLine(line), "a kludge or SEEN-BY line is among the visible lines");
    FuzzCheck(line.find('\r') == std::string::npos, "a line holds its end");
  }
  MessageBody again = ParseMessageBody(FormatMessageBody(body));
  FuzzCheck(again.kludges == body.kludges, "kludges changed on the way round");
  FuzzCheck(again.seen_by == body.seen_by && again.path == body.path,
            "SEEN-BY or PATH changed on the way round");
  // A visible "AREA:" line that only became the first line on the way round is taken
  // as the tag then (trimmed, as tags are); everything else stays as it was.
  std::vector<std::string> lines_again = again.lines;
  if (body.area.empty() && !again.area.empty()) {
    FuzzCheck(!body.lines.empty() && body.lines[0].rfind("AREA:", 0) == 0, "an area appeared from nowhere");
    lines_again.insert(lines_again.begin(), body.lines[0]);
  } else {
    FuzzCheck(again.area == body.area, "the area changed on the way round");
  }
  FuzzCheck(lines_again == body.lines, "the visible lines changed on the way round");
  std::vector<NetNode> nodes;
  for (const std::string& s : body.seen_by) ParseNetNodes(s, nodes);
  std::vector<NetNode> reparsed;
  for (const std::string& s : FormatNetNodes(nodes, 70)) ParseNetNodes(s, reparsed);
  FuzzCheck(reparsed == nodes, "SEEN-BY nodes changed on the way round");
  FtnAddress origin;
  OriginAddress(body.lines, origin);
  KludgeValue(body.kludges, "MSGID");
  TextToCp437(text, "UTF-8 4");
  return 0;
}
