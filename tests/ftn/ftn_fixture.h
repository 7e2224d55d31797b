// A board linked to two uplinks, its bases, and what the tests build and read: packets
// from an uplink, the messages of a base, the packets of the outbound's bundles.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftn/ftn.h"
#include "messages/message_base.h"
#include "support/test_board.h"
#include "tools/ftn/ftn_config.h"
#include "tools/ftn/tosser.h"

namespace zun {

// 21:1/999 with uplinks hub (21:1/100) and other (21:1/200); FSX_GEN (base 1) is
// linked to both, LOCAL_ONLY (base 4) to hub; netmail base 2, bad mail base 3.
extern const char* const kBoardIni;

struct StoredMessage {
  MessageHeader header;
  std::vector<std::string> lines;
};

class FtnTest : public ::testing::Test {
 protected:
  FtnTest() : board("ftn") {}
  void SetUp() override;

  // Settings text read into config; failure fails the test.
  void Configure(const std::string& ini);
  // An echomail message from an uplink's packet.
  static PackedMessage Echo(const std::string& area, const std::string& msgid, const std::string& text,
                            const std::string& extra_kludges = "");
  std::string PacketFrom(const std::string& from, const std::vector<PackedMessage>& messages,
                         const std::string& password = "PKT") const;
  void Inbound(const std::string& name, const std::string& bytes) const;
  std::vector<StoredMessage> Base(int32_t base) const;
  // A caller's message appended as the node does.
  void Post(int32_t base, const std::string& from, const std::string& to, const std::string& subject,
            const std::vector<std::string>& lines, uint8_t status = kStatusPublic, int32_t reply_to = 0);
  // Every packet in the bundles listed in the uplink's .flo file.
  std::vector<Packet> Sent(const std::string& uplink) const;

  TestBoard board;
  FtnConfig config;
};

}  // namespace zun
