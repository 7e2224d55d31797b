// The packet's bytes against the format: the 128-byte header's fields at their
// offsets, block counts, 0xE3 line ends, CP437 bytes kept, the extended format's long
// fields, the .NDX numbers in the old floating-point form, CONTROL.DAT's lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "offline/offline.h"

namespace zun {
namespace {

std::string Field(const std::string& bytes, size_t at, size_t width) { return bytes.substr(at, width); }

TEST(QwkFormat, MbfNumbersAreTheOldBasicSingles) {
  struct Case {
    uint32_t value;
    uint8_t bytes[4];
  } cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},   {1, {0x00, 0x00, 0x00, 0x81}},      {2, {0x00, 0x00, 0x00, 0x82}},
      {3, {0x00, 0x00, 0x40, 0x82}},   {10, {0x00, 0x00, 0x20, 0x84}},     {128, {0x00, 0x00, 0x00, 0x88}},
      {1000, {0x00, 0x00, 0x7A, 0x8A}}, {65537, {0x80, 0x00, 0x00, 0x91}},
  };
  for (const Case& c : cases) {
    uint8_t packed[4];
    PackMbfNumber(c.value, packed);
    EXPECT_EQ(0, std::memcmp(packed, c.bytes, 4)) << c.value;
    uint32_t back = 7;
    ASSERT_TRUE(UnpackMbfNumber(c.bytes, back)) << c.value;
    EXPECT_EQ(back, c.value);
  }
  const uint8_t negative[4] = {0x00, 0x00, 0x80, 0x81};  // -1
  const uint8_t half[4] = {0x00, 0x00, 0x00, 0x80};      // 0.5
  uint32_t value = 0;
  EXPECT_FALSE(UnpackMbfNumber(negative, value));
  EXPECT_FALSE(UnpackMbfNumber(half, value));
}

PacketFrame Frame() {
  PacketFrame frame;
  frame.BbsId = "ZUNTEST";
  frame.BoardName = "The Test Board";
  frame.SysopName = "SAM SYSOP";
  frame.CallerName = "JOHN DOE";
  frame.Date = "01-02-2027";
  frame.Time = "21:30:00";
  frame.Bases = {{0, "Main Board", true}, {7, "Seven", true}, {9, "Not chosen", false}};
  frame.Welcome = "HELLO TEXT\r\n";
  return frame;
}

PacketMessage Message(int32_t base, int32_t number, const std::string& to, const std::string& subject,
                      std::vector<std::string> lines, uint8_t status = kStatusPublic) {
  PacketMessage m;
  m.Base = base;
  m.Header.Number = number;
  m.Header.To = to;
  m.Header.From = "MARY SMITH";
  m.Header.Subject = subject;
  m.Header.Status = status;
  m.Header.Date = "12-31-26";
  m.Header.Time = "23:59:58";
  m.Header.ReplyTo = number > 1 ? number - 1 : 0;
  m.Lines = std::move(lines);
  return m;
}

TEST(QwkFormat, MessagesDatHeadersTextAndIndexes) {
  PacketFrame frame = Frame();
  QwkPacketWriter writer(frame);
  // 0x01 lines are a network's kludges: left out. "\x82" and "\xE0" are CP437 bytes.
  writer.Add(Message(0, 41, "ALL", "Short", {"First line caf\x82", "\x01MSGID: 1:2/3 abcd", "", "last \xE0"}));
  std::string long_subject = "A subject well beyond twenty-five characters";
  writer.Add(Message(7, 1200, "JOHN DOE", long_subject, {std::string(200, 'x')}, kStatusPrivate));
  PacketFiles files = writer.Finish();
  const std::string& dat = files.at("MESSAGES.DAT");

  ASSERT_EQ(dat.size() % kQwkBlockSize, 0u);
  EXPECT_EQ(dat.substr(0, 11), "Produced by");
  // Message 1: header in block 2, one text block.
  std::string h1 = dat.substr(128, 128);
  EXPECT_EQ(h1[0], ' ');
  EXPECT_EQ(Field(h1, 1, 7), "41     ");
  EXPECT_EQ(Field(h1, 8, 8), "12-31-26");
  EXPECT_EQ(Field(h1, 16, 5), "23:59");
  EXPECT_EQ(Field(h1, 21, 25), "ALL" + std::string(22, ' '));
  EXPECT_EQ(Field(h1, 46, 25), "MARY SMITH" + std::string(15, ' '));
  EXPECT_EQ(Field(h1, 71, 25), "Short" + std::string(20, ' '));
  EXPECT_EQ(Field(h1, 108, 8), "40      ");
  EXPECT_EQ(Field(h1, 116, 6), "2     ");
  EXPECT_EQ(uint8_t(h1[122]), 0xE1);
  EXPECT_EQ(uint8_t(h1[123]) | (uint8_t(h1[124]) << 8), 0);
  EXPECT_EQ(uint8_t(h1[125]) | (uint8_t(h1[126]) << 8), 1);
  std::string text1 = dat.substr(256, 128);
  std::string want1 = "First line caf\x82\xE3\xE3last \xE0\xE3";
  EXPECT_EQ(text1.substr(0, want1.size()), want1);
  EXPECT_EQ(text1.find_first_not_of(' ', want1.size()), std::string::npos);

  // Message 2: private to the caller, block 4; the long subject as a kludge line first,
  // then an empty line; 200 x's and their line end need two blocks with it.
  std::string h2 = dat.substr(384, 128);
  EXPECT_EQ(h2[0], '+');
  EXPECT_EQ(Field(h2, 71, 25), long_subject.substr(0, 25));
  EXPECT_EQ(Field(h2, 116, 6), "3     ");
  EXPECT_EQ(uint8_t(h2[123]), 7);
  std::string text2 = dat.substr(512);
  EXPECT_EQ(text2.substr(0, 9 + long_subject.size() + 2), "Subject: " + long_subject + "\xE3\xE3");
  EXPECT_EQ(dat.size(), 128u * 6);

  // Each conference's index points at its headers' blocks; PERSONAL.NDX at the caller's.
  auto index_block = [](const std::string& ndx, size_t k) {
    uint32_t block = 0;
    EXPECT_TRUE(UnpackMbfNumber(reinterpret_cast<const uint8_t*>(ndx.data()) + 5 * k, block));
    return block;
  };
  ASSERT_EQ(files.at("000.NDX").size(), 5u);
  EXPECT_EQ(index_block(files.at("000.NDX"), 0), 2u);
  ASSERT_EQ(files.at("007.NDX").size(), 5u);
  EXPECT_EQ(index_block(files.at("007.NDX"), 0), 4u);
  EXPECT_EQ(files.at("007.NDX")[4], 7);
  EXPECT_EQ(index_block(files.at("PERSONAL.NDX"), 0), 4u);
  EXPECT_EQ(files.count("009.NDX"), 0u);

  // HEADERS.DAT names each header by its offset in hexadecimal.
  EXPECT_NE(files.at("HEADERS.DAT").find("[180]\r\nTo: JOHN DOE\r\nFrom: MARY SMITH\r\nSubject: " + long_subject),
            std::string::npos);
}

TEST(QwkFormat, ControlDoorIdAndToReader) {
  PacketFrame frame = Frame();
  QwkPacketWriter writer(frame);
  writer.Add(Message(0, 1, "ALL", "One", {"x"}));
  PacketFiles files = writer.Finish();
  EXPECT_EQ(files.at("CONTROL.DAT"),
            "The Test Board\r\n\r\n\r\nSAM SYSOP\r\n0,ZUNTEST\r\n01-02-2027,21:30:00\r\nJOHN DOE\r\n\r\n0\r\n1\r\n2\r\n"
            "0\r\nMain Board\r\n7\r\nSeven\r\n9\r\nNot chosen\r\nHELLO\r\n\r\n\r\n");
  EXPECT_EQ(files.at("HELLO"), "HELLO TEXT\r\n");
  EXPECT_EQ(files.count("NEWS"), 0u);
  EXPECT_EQ(files.at("TOREADER.EXT"), "AREA 0 a\r\nAREA 7 a\r\n");
  EXPECT_NE(files.at("DOOR.ID").find("MIXEDCASE = YES\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zun
