// The four files of a message base (M1.MES headers, M1.TXT lines, M1.LMR last-read
// pointers, M1.USR descriptor and access list) as a caller's base choice, the new-mail
// summary and the reader take them: every header the reader reaches rebuilds to the
// same record, its lines fit the buffer, and the node keeps running or ends through its
// one exit path.
#include <cstddef>
#include <cstdint>

#include "fuzz_node.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "pc/keyboard.h"
#include "users/users.h"

using namespace zun;

namespace {

constexpr int32_t kMostMessagesRead = 64;

void CheckHeaderRebuilds(const MessageHeader& header) {
  CheckRebuilds<kMessageHeaderSize>(header, PackMessageHeader, UnpackMessageHeader, "header does not rebuild");
  FuzzCheck(header.To.size() <= kHeaderNameWidth && header.From.size() <= kHeaderNameWidth &&
                header.Subject.size() <= kHeaderNameWidth,
            "a header text wider than its field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = InputParts(data, size, 4);
  FuzzNode node;
  WriteScratchFile("M1.MES", parts[0]);
  WriteScratchFile("M1.TXT", parts[1]);
  WriteScratchFile("M1.LMR", parts[2]);
  WriteScratchFile("M1.USR", parts[3]);
  WriteScratchFile("M0.USR", "Main\r\n");
  WriteScratchFile("M0.MES", "");
  WriteScratchFile("M0.TXT", "");
  WriteScratchFile("TEXT.1", "");
  CurrentUser.Name = "JOHN DOE";
  UserNumber = int16_t(1 + size % 7);
  // A key for every pause.
  for (int k = 0; k < 32; ++k) StuffKey(PcKey{'\r', 0});
  try {
    SelectBaseQuiet("1");
    OpenBase(CurrentBaseNumber);
    int32_t highest = HighestMessage();
    FuzzCheck(highest >= PackOffset || MessageCount() == 0, "highest message below the pack offset");
    int32_t last_read = ReadLastRead(CurrentBaseNumber);
    (void)last_read;
    for (int32_t k = 0; k < kMostMessagesRead && k < MessageCount(); ++k) {
      if (!ReadMessage(PackOffset + k + 1)) continue;
      CheckHeaderRebuilds(CurrentHeader);
      FuzzCheck(CurrentLineCount >= 0 && CurrentLineCount <= kMessageLineCount,
                "line count outside the buffer");
      for (int line = 1; line <= CurrentLineCount; ++line)
        FuzzCheck(MessageLines[line].size() <= kMessageLineWidth, "a line wider than 80");
    }
    CloseBase();
  } catch (const NodeEnded&) {
    CloseBase();
  }
  return 0;
}
