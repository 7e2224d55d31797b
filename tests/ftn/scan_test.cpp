#include <gtest/gtest.h>

#include <filesystem>

#include "ftn_fixture.h"

namespace zun {
namespace {

class ScanTest : public FtnTest {};

std::string Kludge(const PackedMessage& m, const char* name) {
  return KludgeValue(ParseMessageBody(m.text).kludges, name);
}

TEST_F(ScanTest, ACallersMessageLeavesOnceForEveryLinkedUplink) {
  Post(1, "JOHN CALLER", "ALL", "Hello net", {"Box \xC9\xCD\xBB", "second line"});
  Post(1, "JOHN CALLER", "ALL", "Private", {"not for the net"}, kStatusPrivate);
  ScanFigures f;
  ASSERT_TRUE(Scan(config, f));
  for (const char* uplink : {"hub", "other"}) {
    SCOPED_TRACE(uplink);
    std::vector<Packet> sent = Sent(uplink);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.password, "PKT");
    EXPECT_EQ(FormatFtnAddress(sent[0].header.orig), "21:1/999");
    ASSERT_EQ(sent[0].messages.size(), 1u);
    const PackedMessage& m = sent[0].messages[0];
    MessageBody b = ParseMessageBody(m.text);
    EXPECT_EQ(b.area, "FSX_GEN");
    EXPECT_EQ(m.from, "John Caller");
    EXPECT_EQ(m.to, "All");
    EXPECT_EQ(m.subject, "Hello net");
    EXPECT_EQ(m.date_time, "02 Jan 27  21:30:00");
    EXPECT_EQ(Kludge(m, "MSGID").substr(0, 9), "21:1/999 ");
    EXPECT_EQ(Kludge(m, "CHRS"), "CP437 2");
    EXPECT_EQ(b.lines, (std::vector<std::string>{"Box \xC9\xCD\xBB", "second line", "--- ZUN",
                                                 " * Origin: The test board (21:1/999)"}));
    EXPECT_EQ(b.seen_by, (std::vector<std::string>{"1/100 200 999"}));
    EXPECT_EQ(b.path, (std::vector<std::string>{"1/999"}));
  }
  EXPECT_EQ(Kludge(Sent("hub")[0].messages[0], "MSGID"), Kludge(Sent("other")[0].messages[0], "MSGID"));
  // Nothing new: nothing more leaves.
  ScanFigures again;
  ASSERT_TRUE(Scan(config, again));
  EXPECT_EQ(again.messages, 0);
  EXPECT_EQ(Sent("hub").size(), 1u);
}

TEST_F(ScanTest, MailFromOneUplinkGoesOnToTheOthersButNeverBack) {
  Inbound("0001.pkt", PacketFrom("21:1/100", {Echo("FSX_GEN", "000000aa", "from the hub"),
                                              Echo("LOCAL_ONLY", "000000bb", "hub only")}));
  TossFigures t;
  ASSERT_TRUE(Toss(config, t));
  ScanFigures f;
  ASSERT_TRUE(Scan(config, f));
  EXPECT_TRUE(Sent("hub").empty());
  std::vector<Packet> other = Sent("other");
  ASSERT_EQ(other.size(), 1u);
  ASSERT_EQ(other[0].messages.size(), 1u);
  const PackedMessage& m = other[0].messages[0];
  MessageBody b = ParseMessageBody(m.text);
  EXPECT_EQ(Kludge(m, "MSGID"), "21:1/100 000000aa");
  EXPECT_EQ(Kludge(m, kLinkKludge), "");  // the board's own kludge stays home
  EXPECT_EQ(b.seen_by, (std::vector<std::string>{"1/100 200 999"}));
  EXPECT_EQ(b.path, (std::vector<std::string>{"1/100 999"}));
  EXPECT_EQ(b.lines.back(), " * Origin: The hub (21:1/100)");
}

TEST_F(ScanTest, AReplyNamesTheMsgidOfWhatItAnswers) {
  Inbound("0001.pkt", PacketFrom("21:1/100", {Echo("FSX_GEN", "0000abcd", "a question")}));
  TossFigures t;
  ASSERT_TRUE(Toss(config, t));
  Post(1, "JOHN CALLER", "HUB SYSOP", "Re: it", {"an answer"}, kStatusPublic, 1);
  Post(1, "JOHN CALLER", "JOHN CALLER", "Re: Re: it", {"to myself"}, kStatusPublic, 2);
  ScanFigures f;
  ASSERT_TRUE(Scan(config, f));
  std::vector<Packet> hub = Sent("hub");
  ASSERT_EQ(hub.size(), 1u);
  ASSERT_EQ(hub[0].messages.size(), 2u);
  EXPECT_EQ(Kludge(hub[0].messages[0], "REPLY"), "21:1/100 0000abcd");
  EXPECT_EQ(Kludge(hub[0].messages[1], "REPLY"), Kludge(hub[0].messages[0], "MSGID"));
}

TEST_F(ScanTest, NetmailToNameAtAddressLeavesThroughItsRoute) {
  Post(2, "JOHN CALLER", "JOE REMOTE@21:1/200", "Netmail", {"hello there"}, kStatusPrivate);
  Post(2, "JOHN CALLER", "FAR AWAY@2:5020/1.3", "Far", {"routed"}, kStatusPrivate);
  Post(2, "JOHN CALLER", "LOCAL FRIEND", "Local", {"stays"}, kStatusPrivate);
  Post(2, "JOHN CALLER", "BROKEN@21:1", "Bad", {"not sent"}, kStatusPrivate);
  ScanFigures f;
  ASSERT_TRUE(Scan(config, f));
  EXPECT_EQ(f.netmail, 2);
  std::vector<Packet> other = Sent("other");
  ASSERT_EQ(other.size(), 1u);
  ASSERT_EQ(other[0].messages.size(), 1u);
  const PackedMessage& direct = other[0].messages[0];
  EXPECT_EQ(direct.to, "Joe Remote");
  EXPECT_TRUE(direct.attribute & kAttributePrivate);
  EXPECT_EQ(ParseMessageBody(direct.text).area, "");
  EXPECT_EQ(Kludge(direct, "INTL"), "21:1/200 21:1/999");
  std::vector<Packet> hub = Sent("hub");  // no uplink in zone 2: the first one
  ASSERT_EQ(hub.size(), 1u);
  const PackedMessage& routed = hub[0].messages[0];
  EXPECT_NE(routed.text.find("\x01INTL 2:5020/1 2:5020/999\r"), std::string::npos);
  EXPECT_NE(routed.text.find("\x01TOPT 3\r"), std::string::npos);
  EXPECT_EQ(routed.dest_net, 5020);
}

TEST_F(ScanTest, AJournalLeftByACutOffScanIsFinishedOnce) {
  Post(1, "JOHN CALLER", "ALL", "Hello net", {"text"});
  ScanFigures f;
  ASSERT_TRUE(Scan(config, f));
  std::string flo = board.Read(FlowFileBase(config, config.uplinks[0].address) + ".flo");
  std::string marks = board.Read(kScanMarksFile);
  // As if killed after the journal: the bundle renamed in and listed, marks not kept.
  board.Write(kScanMarksFile, "");
  std::string bundle = flo.substr(1, flo.find('\n') - 1);
  std::string journal = "bundle\t" + std::filesystem::path(bundle).parent_path().string() + "/.gone.tmp\t" + bundle +
                        "\t" + board.path() + "/" + FlowFileBase(config, config.uplinks[0].address) + ".flo\r\n" +
                        "mark\t1\t1\r\nmark\t2\t0\r\n";
  board.Write(kScanJournalFile, journal);
  ScanFigures again;
  ASSERT_TRUE(Scan(config, again));
  EXPECT_EQ(again.messages, 0);
  EXPECT_EQ(board.Read(FlowFileBase(config, config.uplinks[0].address) + ".flo"), flo);  // listed once
  EXPECT_FALSE(board.Exists(kScanJournalFile));
  EXPECT_EQ(board.Read(kScanMarksFile), marks);
}

TEST_F(ScanTest, OutboundFollowsBinkleyNames) {
  EXPECT_EQ(FlowFileBase(config, {21, 1, 100, 0}), "FTN/OUTBOUND/00010064");
  EXPECT_EQ(FlowFileBase(config, {2, 5020, 1, 0}), "FTN/OUTBOUND.002/139c0001");
  EXPECT_EQ(FlowFileBase(config, {21, 1, 100, 7}), "FTN/OUTBOUND/00010064.pnt/00000007");
}

}  // namespace
}  // namespace zun
