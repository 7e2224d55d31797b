// The reply-packet reader: the first byte says whether the rest is the ZIP archive of a
// REP (as it arrives) or its ZUN.MSG alone. Any bytes either are refused with a reason
// and no messages, or give replies whose lines fit a message line and whose
// conferences are numbers a packet can carry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "offline/offline.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string msg = bytes, headers, error;
  if (data[0] & 1) {
    PacketFiles files;
    if (!ReadZipBytes(bytes, 1 << 20, files, error)) {
      FuzzCheck(!error.empty() && files.empty(), "a refused archive without a reason");
      return 0;
    }
    size_t total = 0;
    for (const auto& [name, file] : files) {
      total += file.size();
      FuzzCheck(!name.empty() && name.find_first_of("/\\:") == std::string::npos, "a path taken from an archive");
    }
    FuzzCheck(total <= (1u << 20), "an archive unpacked past its bound");
    const std::string* found = FindZipFile(files, "ZUN.MSG");
    if (!found) return 0;
    msg = *found;
    if (const std::string* h = FindZipFile(files, "HEADERS.DAT")) headers = *h;
  }
  std::vector<RepMessage> replies;
  if (!ReadRepMessages(msg, headers, "ZUN", replies, error)) {
    FuzzCheck(!error.empty() && replies.empty(), "a refused packet without a reason");
    return 0;
  }
  FuzzCheck(replies.size() <= msg.size() / kQwkBlockSize, "more replies than blocks");
  for (const RepMessage& reply : replies) {
    FuzzCheck(reply.Base >= 0 && reply.Base <= 65535, "a conference no packet can carry");
    FuzzCheck(reply.ReplyTo >= 0, "a negative message answered");
    for (const std::string& line : reply.Lines)
      FuzzCheck(line.size() <= kMessageLineWidth, "a line longer than a message line");
    FuzzCheck(RepMessageDigest(reply) == RepMessageDigest(reply), "a digest that changes");
  }
  return 0;
}
