// Messages between nodes (menu code 34) and the remote log-off (menu code 35): both
// write the receiving node's D:\MESSAGE.<node>, which that node shows at its next menu
// or read prompt.
#include <cstdio>
#include <optional>
#include <string>

#include "messages/messages.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// Only digits may name the node: the number becomes part of a file name.
bool IsNodeNumber(const std::string& typed) { return !typed.empty() && AllDigits(typed); }

std::string MessageFileOf(const std::string& node) {
  return "D:\\MESSAGE." + Cut(node, 3);
}

// False when the block could not be added whole (the file then keeps what it held).
bool AppendToFile(const std::string& dos_path, const std::string& bytes) {
  DosFile f = DosOpen(dos_path, "ab");
  if (!f) return false;
  std::optional<long> size = FileSize(f);
  bool ok = size && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
            std::fflush(f) == 0;
  if (!ok && size) TruncateFile(f, *size);
  return f.Close() && ok;
}

}  // namespace

void SendNodeMessage() {
  SendLine("");
  std::string node = InputLine(GetPrompt(kNodeNumberPrompt));
  if (!IsNodeNumber(node)) return;
  // The text goes into another caller's file and onto their screen: cleaned, it can
  // neither start a line of its own (a forged log-off request: a typed line holds no
  // CR, so no CR LF) nor carry escape sequences other than colour.
  std::string text = CleanCallerText(InputLine(GetPrompt(kNodeMessagePrompt)));
  if (text.empty()) return;
  // One write for the whole block, so blocks of two senders do not interleave.
  std::string block = "Message from " + CurrentUser.Name + " on Node #" + NodeSuffix + ":\r\n" +
                      "> " + text + "\r\n" + "\r\n";
  if (!AppendToFile(MessageFileOf(node), block)) {
    SendLine("The message could not be sent.");
    return;
  }
  SendLine(GetPrompt(kNodeMessageSentPrompt));
}

void RemoteLogoff() {
  SendLine("");
  std::string node = InputLine(GetPrompt(kNodeNumberPrompt));
  if (!IsNodeNumber(node)) return;
  // Replaced whole, so the node there never reads a half-written request.
  ReplaceFile(MessageFileOf(node), "123!!LOGOFF\r\n");
  SendText(GetPrompt(kNodeMessageSentPrompt));
}

}  // namespace zun
