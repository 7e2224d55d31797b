// The packet reader: any bytes either fail with a reason or give messages that write
// out and read back as the same packet.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ftn/ftn.h"
#include "fuzz_support.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Packet packet;
  std::string error;
  if (!ReadPacket(bytes, packet, error)) {
    FuzzCheck(!error.empty() && packet.messages.empty(), "a refused packet without a reason");
    return 0;
  }
  Packet again;
  std::string error_again;
  FuzzCheck(ReadPacket(WritePacket(packet), again, error_again), "a written packet was refused");
  FuzzCheck(error_again.empty(), "a written packet reads as damaged");
  FuzzCheck(again.header.orig == packet.header.orig && again.header.dest == packet.header.dest,
            "the addresses changed on the way round");
  FuzzCheck(again.header.password == packet.header.password, "the password changed");
  FuzzCheck(again.messages.size() == packet.messages.size(), "the message count changed");
  for (size_t i = 0; i < packet.messages.size(); ++i) {
    const PackedMessage& a = packet.messages[i];
    const PackedMessage& b = again.messages[i];
    FuzzCheck(a.to == b.to && a.from == b.from && a.subject == b.subject &&
                  a.date_time == b.date_time && a.text == b.text && a.attribute == b.attribute,
              "a message changed on the way round");
  }
  return 0;
}
