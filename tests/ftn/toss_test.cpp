#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "ftn_fixture.h"
#include "support/message_files.h"

namespace zun {
namespace {

class TossTest : public FtnTest {};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(TossTest, EchomailNetmailAndUnknownAreasReachTheirBases) {
  PackedMessage utf8 = Echo("fsx_gen", "00000001", "Box \xE2\x95\x94\xE2\x95\x90 caf\xC3\xA9 \xE2\x82\xAC",
                            "\x01" "CHRS: UTF-8 4\r");
  PackedMessage cp437 = Echo("FSX_GEN", "00000002", "Box \xC9\xCD caf\x82");
  cp437.to = "Joe Caller";
  PackedMessage netmail;
  netmail.orig_net = 1;
  netmail.orig_node = 100;
  netmail.dest_net = 1;
  netmail.dest_node = 999;
  netmail.attribute = kAttributePrivate;
  netmail.date_time = "02 Jan 27  21:00:00";
  netmail.to = "Test Sysop";
  netmail.from = "Hub Sysop";
  netmail.subject = "For you";
  netmail.text = "\x01INTL 21:1/999 21:1/100\r\x01MSGID: 21:1/100 0000000n\rPrivate words\r";
  PackedMessage elsewhere = netmail;
  elsewhere.text = "\x01INTL 3:3/3 21:1/100\r\x01MSGID: 21:1/100 0000000e\rNot ours\r";
  PackedMessage unknown = Echo("NO_SUCH", "00000003", "lost?");
  Inbound("0001.pkt", PacketFrom("21:1/100", {utf8, cp437, netmail, elsewhere, unknown}));
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  EXPECT_FALSE(board.Exists("FTN/INBOUND/0001.pkt"));

  std::vector<StoredMessage> echo = Base(1);
  ASSERT_EQ(echo.size(), 2u);
  EXPECT_TRUE(Has(echo[0].lines, "Box \xC9\xCD caf\x82 ?"));  // UTF-8 to CP437, "?" for the euro
  EXPECT_TRUE(Has(echo[0].lines, "\x01" "CHRS: CP437 2"));
  EXPECT_TRUE(Has(echo[1].lines, "Box \xC9\xCD caf\x82"));  // CP437 as it came
  EXPECT_TRUE(Has(echo[1].lines, " * Origin: The hub (21:1/100)"));
  EXPECT_TRUE(Has(echo[1].lines, "SEEN-BY: 1/100"));
  EXPECT_TRUE(Has(echo[1].lines, "\x01MSGID: 21:1/100 00000002"));
  EXPECT_EQ(echo[0].header.To, "ALL");
  EXPECT_EQ(echo[1].header.To, "JOE CALLER");
  EXPECT_EQ(echo[1].header.From, "HUB SYSOP");
  EXPECT_EQ(echo[1].header.Subject, "Subject 00000002");
  EXPECT_EQ(echo[1].header.Date, "01-02-27");
  EXPECT_EQ(echo[1].header.Time, "21:00:00");
  EXPECT_TRUE(IsPublicStatus(echo[1].header.Status));

  std::vector<StoredMessage> net = Base(2);
  ASSERT_EQ(net.size(), 1u);
  EXPECT_EQ(net[0].header.To, "TEST SYSOP");
  EXPECT_TRUE(IsPrivateStatus(net[0].header.Status));
  EXPECT_TRUE(Has(net[0].lines, "Private words"));

  std::vector<StoredMessage> bad = Base(3);
  ASSERT_EQ(bad.size(), 2u);  // netmail this board does not route, and the unknown area
  EXPECT_TRUE(Has(bad[0].lines, "\x01ZUNBAD: netmail for 3:3/3, which this board does not route"));
  EXPECT_TRUE(Has(bad[1].lines, "\x01" "AREA: NO_SUCH"));
  EXPECT_EQ(f.messages, 5);

  // The same packet again adds nothing.
  Inbound("0002.pkt", PacketFrom("21:1/100", {utf8, cp437, netmail, elsewhere, unknown}));
  TossFigures again;
  ASSERT_TRUE(Toss(config, again));
  EXPECT_EQ(again.messages, 0);
  EXPECT_EQ(again.dupes, 5);
  EXPECT_EQ(Base(1).size(), 2u);
  EXPECT_EQ(Base(3).size(), 2u);
}

TEST_F(TossTest, WithoutMsgidTheOriginDateAndSubjectMakeTheDupe) {
  PackedMessage a = Echo("FSX_GEN", "", "first");
  PackedMessage b = a;
  b.text += "more text, same message";  // the same origin, date and subject
  PackedMessage c = a;
  c.subject = "Another subject";
  Inbound("0001.pkt", PacketFrom("21:1/100", {a, b, c}));
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  EXPECT_EQ(Base(1).size(), 2u);
  EXPECT_EQ(f.dupes, 1);
}

TEST_F(TossTest, ARefusedPacketIsKeptAndStoresNothing) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"wrong password", PacketFrom("21:1/100", {Echo("FSX_GEN", "1", "x")}, "WRONG")},
      {"unknown sender", PacketFrom("21:1/300", {Echo("FSX_GEN", "2", "x")})},
      {"not a packet", "just some text, far too short"},
  };
  for (const Case& c : cases) {
    Inbound("bad.pkt", c.bytes);
    TossFigures f;
    ASSERT_TRUE(Toss(config, f)) << c.what;
    EXPECT_EQ(f.refused_files, 1) << c.what;
    EXPECT_EQ(board.Read("FTN/INBOUND/bad/bad.pkt"), c.bytes) << c.what;
    EXPECT_FALSE(board.Exists("FTN/INBOUND/bad.pkt"));
  }
  EXPECT_TRUE(Base(1).empty());
}

TEST_F(TossTest, AnAreaNotLinkedToTheSenderGoesToBadMail) {
  Inbound("0001.pkt", PacketFrom("21:1/200", {Echo("LOCAL_ONLY", "1", "x")}));
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  EXPECT_TRUE(Base(4).empty());
  EXPECT_EQ(Base(3).size(), 1u);
}

TEST_F(TossTest, BundlesOfSeveralPacketsAreTossedAndRemoved) {
  std::string path = board.path() + "/FTN/INBOUND/0000ffff.TU3";
  std::filesystem::create_directories(board.path() + "/FTN/INBOUND");
  std::string p1 = PacketFrom("21:1/100", {Echo("FSX_GEN", "1", "one")});
  std::string p2 = PacketFrom("21:1/100", {Echo("FSX_GEN", "2", "two")});
  int err = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE, &err);
  ASSERT_NE(zip, nullptr);
  zip_file_add(zip, "a.pkt", zip_source_buffer(zip, p1.data(), p1.size(), 0), 0);
  zip_file_add(zip, "B.PKT", zip_source_buffer(zip, p2.data(), p2.size(), 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  EXPECT_EQ(f.packets, 2);
  EXPECT_EQ(Base(1).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TossTest, AReplyIsLinkedToTheMessageItAnswers) {
  PackedMessage original = Echo("FSX_GEN", "0000aaaa", "a question");
  PackedMessage reply = Echo("FSX_GEN", "0000bbbb", "an answer", "\x01REPLY: 21:1/100 0000aaaa\r");
  PackedMessage orphan = Echo("FSX_GEN", "0000cccc", "to nothing here", "\x01REPLY: 9:9/9 00000000\r");
  Inbound("0001.pkt", PacketFrom("21:1/100", {original}));
  Inbound("0002.pkt", PacketFrom("21:1/100", {reply, orphan}));
  std::filesystem::last_write_time(board.path() + "/FTN/INBOUND/0002.pkt",
                                   std::filesystem::last_write_time(board.path() + "/FTN/INBOUND/0001.pkt") +
                                       std::chrono::seconds(1));
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  std::vector<StoredMessage> echo = Base(1);
  ASSERT_EQ(echo.size(), 3u);
  EXPECT_EQ(echo[1].header.ReplyTo, 1);
  EXPECT_EQ(echo[2].header.ReplyTo, 0);
}

TEST_F(TossTest, AMessageLongerThanABaseMessageIsStoredInParts) {
  std::string text;
  for (int k = 1; k <= 450; ++k) text += "line " + std::to_string(k) + "\r";
  // A reply to it threads to its first part, whether it came with it or in a later toss.
  const std::string reply_kludge = "\x01REPLY: 21:1/100 0000long\r";
  Inbound("0001.pkt", PacketFrom("21:1/100", {Echo("FSX_GEN", "0000long", text),
                                              Echo("FSX_GEN", "0000rep1", "an answer", reply_kludge)}));
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  std::vector<StoredMessage> echo = Base(1);
  ASSERT_EQ(echo.size(), 4u);
  EXPECT_EQ(echo[3].header.ReplyTo, 1);
  echo.pop_back();
  EXPECT_TRUE(Has(echo[0].lines, "\x01ZUNPART: 1/3"));
  EXPECT_TRUE(Has(echo[2].lines, "line 450"));
  EXPECT_TRUE(Has(echo[2].lines, "SEEN-BY: 1/100"));
  // Every line arrived once, in order.
  std::vector<std::string> all;
  for (const StoredMessage& m : echo)
    for (const std::string& l : m.lines)
      if (l.rfind("line ", 0) == 0) all.push_back(l);
  ASSERT_EQ(all.size(), 450u);
  EXPECT_EQ(all[449], "line 450");
  // A second toss knows every part.
  Inbound("0002.pkt", PacketFrom("21:1/100", {Echo("FSX_GEN", "0000long", text),
                                              Echo("FSX_GEN", "0000rep2", "another", reply_kludge)}));
  ASSERT_TRUE(Toss(config, f));
  echo = Base(1);
  ASSERT_EQ(echo.size(), 5u);
  EXPECT_EQ(echo[4].header.ReplyTo, 1);
}

// Where the parts split: 2 kludges, the text and its tear and origin lines, SEEN-BY and
// PATH; a part holds 200 lines, 197 of them text once the kludges and ZUNPART are in.
TEST_F(TossTest, PartsSplitWhereTheTextAndTailNoLongerFit) {
  const struct {
    int lines;
    size_t parts;
  } cases[] = {{194, 1}, {195, 2}, {196, 2}, {390, 2}, {391, 3}, {392, 3}};
  size_t before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string text;
    for (int k = 1; k <= c.lines; ++k) text += (k > 1 ? "\rline " : "line ") + std::to_string(k);
    Inbound("p.pkt", PacketFrom("21:1/100", {Echo("FSX_GEN", "len" + std::to_string(c.lines), text)}));
    TossFigures f;
    ASSERT_TRUE(Toss(config, f));
    std::vector<StoredMessage> all = Base(1);
    ASSERT_EQ(all.size() - before, c.parts);
    std::vector<std::string> text_lines;
    for (size_t i = before; i < all.size(); ++i) {
      const std::vector<std::string>& lines = all[i].lines;
      EXPECT_LE(lines.size(), 200u);
      std::string part = "\x01ZUNPART: " + std::to_string(i - before + 1) + "/" + std::to_string(c.parts);
      EXPECT_EQ(Has(lines, part), c.parts > 1);
      EXPECT_EQ(Has(lines, "SEEN-BY: 1/100"), i + 1 == all.size());
      EXPECT_EQ(Has(lines, "\x01PATH: 1/100"), i + 1 == all.size());
      for (const std::string& l : lines)
        if (l.rfind("line ", 0) == 0) text_lines.push_back(l);
    }
    ASSERT_EQ(text_lines.size(), size_t(c.lines));
    for (int k = 1; k <= c.lines; ++k) ASSERT_EQ(text_lines[size_t(k - 1)], "line " + std::to_string(k));
    before = all.size();
  }
}

// More areas than a toss holds open at once: each message and its reply (which makes
// the base's batch go in first, so the reply gets its number) in 120 areas; the bases
// closed to stay under the limit are opened again for the rest.
TEST_F(TossTest, MoreAreasThanAreHeldOpenAllGetTheirMessages) {
  const int kAreas = 120;
  std::string ini = kBoardIni;
  for (int a = 0; a < kAreas; ++a) {
    ini += "[area MANY" + std::to_string(a) + "]\nbase = " + std::to_string(10 + a) + "\nuplinks = hub\n";
    WriteEmptyBase(board, std::to_string(10 + a), "Many\r\n");
  }
  Configure(ini);
  std::vector<PackedMessage> messages;
  for (int a = 0; a < kAreas; ++a) {
    std::string tag = "MANY" + std::to_string(a), id = "q" + std::to_string(a);
    messages.push_back(Echo(tag, id, "a question"));
    messages.push_back(Echo(tag, "r" + std::to_string(a), "its answer", "\x01REPLY: 21:1/100 " + id + "\r"));
  }
  Inbound("0001.pkt", PacketFrom("21:1/100", messages));
  TossFigures f;
  ASSERT_TRUE(Toss(config, f));
  EXPECT_EQ(f.messages, 2 * kAreas);
  for (int a = 0; a < kAreas; ++a) {
    std::vector<StoredMessage> base = Base(10 + a);
    ASSERT_EQ(base.size(), 2u) << a;
    EXPECT_TRUE(Has(base[0].lines, "a question"));
    EXPECT_TRUE(Has(base[1].lines, "its answer"));
    EXPECT_EQ(base[1].header.ReplyTo, 1);
  }
}

// The dupe index over many keys: each found again with its entry through the table's
// rebuilds, a key added twice keeps its first entry, a removed key is gone (and may come
// back as a new entry) while the keys that probed past it are still found.
TEST(AreaIndexTest, KeysSurviveRebuildsAndRemovalsLeaveTheOthersFound) {
  AreaIndex index;
  const uint32_t kKeys = 5000;  // several rebuilds of a table that starts at 1024 slots
  bool added = false;
  for (uint32_t k = 0; k < kKeys; ++k) {
    ASSERT_EQ(AddKey(index, "I21:1/100 " + std::to_string(k), added), k);
    ASSERT_TRUE(added);
    index.entries[k].number = int32_t(k) + 1;
  }
  EXPECT_EQ(AddKey(index, "I21:1/100 17", added), 17u);
  EXPECT_FALSE(added);
  for (uint32_t k = 0; k < kKeys; k += 2) RemoveKey(index, k);
  auto every_odd_key_is_found = [&] {
    for (uint32_t k = 0; k < kKeys; ++k) {
      uint32_t id = FindKey(index, "I21:1/100 " + std::to_string(k));
      if (k % 2 == 0) {
        ASSERT_EQ(id, kNoEntry) << k;
      } else {
        ASSERT_EQ(id, k);
        ASSERT_EQ(index.entries[id].number, int32_t(k) + 1);
      }
    }
  };
  every_odd_key_is_found();  // the removed keys' slots still taken, probed past
  ReserveKeys(index, 10000);  // a rebuild, which leaves the removed keys out
  every_odd_key_is_found();
  EXPECT_EQ(FindKey(index, "I21:1/100 5000"), kNoEntry);
  EXPECT_EQ(AddKey(index, "I21:1/100 4", added), kKeys);
  EXPECT_TRUE(added);
  EXPECT_EQ(EntryOfMsgid(index, "21:1/100 7"), 7u);
}

}  // namespace
}  // namespace zun
