#include <gtest/gtest.h>

#include "ftn/ftn.h"

namespace zun {
namespace {

Packet SamplePacket() {
  Packet p;
  ParseFtnAddress("21:1/999.4", p.header.orig);
  ParseFtnAddress("21:1/100", p.header.dest);
  p.header.year = 2027;
  p.header.month = 1;
  p.header.day = 2;
  p.header.hour = 21;
  p.header.password = "SECRET";
  PackedMessage m;
  m.orig_net = 1;
  m.orig_node = 999;
  m.dest_net = 1;
  m.dest_node = 100;
  m.attribute = kAttributeLocal;
  m.date_time = "02 Jan 27  21:00:00";
  m.to = "All";
  m.from = "Sysop";
  m.subject = "Hello \xC9\xCD\xBB";
  m.text = "AREA:TEST\r\x01MSGID: 21:1/999.4 0000002a\rLine \x82\r";
  p.messages = {m, m};
  p.messages[1].to = std::string(50, 'x');  // cut to the field on writing
  return p;
}

TEST(Packet, WrittenPacketReadsBackWithPointAddressing) {
  Packet in = SamplePacket();
  std::string bytes = WritePacket(in);
  Packet out;
  std::string error;
  ASSERT_TRUE(ReadPacket(bytes, out, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(out.header.orig, in.header.orig);
  EXPECT_EQ(out.header.dest, in.header.dest);
  EXPECT_EQ(out.header.password, "SECRET");
  EXPECT_EQ(out.header.month, 1);
  ASSERT_EQ(out.messages.size(), 2u);
  EXPECT_EQ(out.messages[0].subject, in.messages[0].subject);
  EXPECT_EQ(out.messages[0].text, in.messages[0].text);
  EXPECT_EQ(out.messages[1].to, std::string(kFtnNameWidth, 'x'));
  // The point's net is -1 in the old field, the real net in the auxiliary one.
  EXPECT_EQ(uint8_t(bytes[20]), 0xFF);
  EXPECT_EQ(uint8_t(bytes[38]), 1);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\0", 2));
}

TEST(Packet, PlainType2WithoutCapabilityWordKeepsItsZones) {
  std::string bytes = WritePacket(SamplePacket());
  bytes[44] = 0;  // no capability word: a plain type 2 packet
  bytes[41] = 0;
  Packet out;
  std::string error;
  ASSERT_TRUE(ReadPacket(bytes, out, error));
  EXPECT_EQ(out.header.orig.point, 0);
  EXPECT_EQ(out.header.orig.zone, 21);  // the QMail zone fields
}

TEST(Packet, DamagedPacketsKeepWhatArrivedWhole) {
  std::string good = WritePacket(SamplePacket());
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
    size_t messages;
  } cases[] = {
      {"short header", good.substr(0, 30), false, 0},
      {"other type", [&] { std::string b = good; b[18] = 3; return b; }(), false, 0},
      {"no closing zero", good.substr(0, good.size() - 2), true, 2},
      {"cut in second message", good.substr(0, good.size() - 20), true, 1},
      {"cut in a fixed header", good.substr(0, 58 + 5), true, 0},
  };
  for (const Case& c : cases) {
    Packet out;
    std::string error;
    EXPECT_EQ(ReadPacket(c.bytes, out, error), c.read) << c.what;
    EXPECT_EQ(out.messages.size(), c.messages) << c.what;
    EXPECT_NE(error, "") << c.what;
  }
}

TEST(Address, ParsesAndRefuses) {
  struct Case {
    const char* text;
    bool ok;
    const char* formatted;
  } cases[] = {
      {"2:5020/1", true, "2:5020/1"},       {"2:5020/1.7", true, "2:5020/1.7"},
      {"21:1/100@fsxnet", true, "21:1/100"}, {"2:5020/1.0", true, "2:5020/1"},
      {"2:5020", false, ""},                 {"0:1/1", false, ""},
      {"2:70000/1", false, ""},              {"2:1/1 x", false, ""},
      {"", false, ""},                       {"2:1/1.", false, ""},
  };
  for (const Case& c : cases) {
    FtnAddress a;
    EXPECT_EQ(ParseFtnAddress(c.text, a), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(FormatFtnAddress(a), c.formatted);
    }
  }
}

TEST(Dates, BothFormsReadAndTheBaseFormWritesBack) {
  std::string date, time;
  ASSERT_TRUE(ParseFtnDate("02 Jan 27  21:05:09", date, time));
  EXPECT_EQ(date, "01-02-27");
  EXPECT_EQ(time, "21:05:09");
  ASSERT_TRUE(ParseFtnDate("Sat  2 Jan 27 21:05", date, time));
  EXPECT_EQ(time, "21:05:00");
  for (const char* bad : {"", "32 Jan 27  21:05:09", "02 Foo 27  21:05:09", "02 Jan 27  25:00:00"})
    EXPECT_FALSE(ParseFtnDate(bad, date, time)) << bad;
  EXPECT_EQ(FormatFtnDate("12-31-99", "23:59:58"), "31 Dec 99  23:59:58");
  EXPECT_EQ(FormatFtnDate("garbage!", "x"), "01 Jan 80  00:00:00");
}

}  // namespace
}  // namespace zun
