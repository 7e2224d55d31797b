#include "shared/user_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shared/six_byte_real.h"

namespace zun {
namespace {

using Image = std::array<uint8_t, kUserRecordSize>;

void PutStr(Image& b, size_t at, const char* s) {
  b[at] = uint8_t(std::strlen(s));
  std::memcpy(&b[at + 1], s, std::strlen(s));
}

// A record image written byte by byte from the layout, with junk everywhere that the
// fields do not cover (the tails behind each string's length, the reserved bytes).
Image SampleImage() {
  Image b;
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(0xA0 + i % 37);
  PutStr(b, 0, "JOHN DOE");
  PutStr(b, 41, "SPRINGFIELD, IL");
  PutStr(b, 82, "(217)555-1234");
  PutStr(b, 96, "01/02/60");
  PutStr(b, 105, "IBM PC");
  PutStr(b, 126, "\x9c\x8d");
  PutStr(b, 147, "03-04-91");
  PutStr(b, 156, "no calls");
  b[165] = 0x34; b[166] = 0x12;  // SecLevel 0x1234
  b[167] = 0xFF; b[168] = 0xFF;  // Calls -1
  b[169] = 1;
  PutStr(b, 170, "AN");
  b[197] = 7; b[198] = 0;
  b[199] = 0x00; b[200] = 0x80;  // Downloads -32768
  const uint8_t ten[6] = {0x84, 0, 0, 0, 0, 0x20}, minus3[6] = {0x82, 0, 0, 0, 0, 0xC0};
  std::memcpy(&b[201], ten, 6);
  std::memcpy(&b[207], minus3, 6);
  b[213] = 3;
  b[214] = 45; b[215] = 0;
  PutStr(b, 216, "00-00-00");
  b[225] = 0x11; b[226] = 0x22;
  PutStr(b, 227, "1");
  PutStr(b, 308, "C*");
  return b;
}

TEST(UserRecord, UnpacksEveryFieldAtItsOffset) {
  Image b = SampleImage();
  UserRecord u = UnpackUser(b.data());
  EXPECT_EQ(u.Name, "JOHN DOE");
  EXPECT_EQ(u.From, "SPRINGFIELD, IL");
  EXPECT_EQ(u.Phone, "(217)555-1234");
  EXPECT_EQ(u.DOB, "01/02/60");
  EXPECT_EQ(u.Computer, "IBM PC");
  EXPECT_EQ(u.Password, "\x9c\x8d");
  EXPECT_EQ(u.FirstCall, "03-04-91");
  EXPECT_EQ(u.LastCall, "no calls");
  EXPECT_EQ(u.SecLevel, 0x1234);
  EXPECT_EQ(u.Calls, -1);
  EXPECT_EQ(u.Lockout, 1);
  EXPECT_EQ(u.CurrentBase, "AN");
  EXPECT_EQ(u.Uploads, 7);
  EXPECT_EQ(u.Downloads, -32768);
  EXPECT_EQ(u.DownloadKB, 10.0);
  EXPECT_EQ(u.UploadKB, -3.0);
  EXPECT_EQ(u.HelpLev, 3);
  EXPECT_EQ(u.TimeLeft, 45);
  EXPECT_EQ(u.LstDLchk, "00-00-00");
  EXPECT_EQ(u.ReservedWord, 0x2211);
  EXPECT_EQ(u.Option1, "1");
  EXPECT_EQ(u.Option2, "C*");
  EXPECT_TRUE(std::equal(u.ReservedBytes.begin(), u.ReservedBytes.end(), b.begin() + 389));
}

TEST(UserRecord, UnchangedRecordPacksByteIdentical) {
  Image b = SampleImage();
  b[0] = 200;  // a length byte beyond the field's width reads as 40 characters
  std::memset(&b[201], 0, 1);  // a zero exponent with junk in the mantissa reads as 0
  Image out{};
  PackUser(UnpackUser(b.data()), out.data());
  EXPECT_EQ(out, b);
}

TEST(UserRecord, ChangingOneFieldTouchesOnlyItsBytes) {
  Image b = SampleImage();
  struct Case {
    void (*change)(UserRecord&);
    size_t from, to;  // the bytes allowed to change
  } cases[] = {
      {[](UserRecord& u) { u.LastCall = "12-31-99"; }, 156, 165},
      {[](UserRecord& u) { u.Name = "JO"; }, 0, 1},  // shorter: only the length byte moves
      {[](UserRecord& u) { u.Option2 = std::string(90, 'x'); }, 308, 389},
      {[](UserRecord& u) { u.SecLevel = 10; }, 165, 167},
      {[](UserRecord& u) { u.Lockout = 0; }, 169, 170},
      {[](UserRecord& u) { u.UploadKB = 1.5; }, 207, 213},
      {[](UserRecord& u) { u.ReservedBytes[51] = 0; }, 440, 441},
  };
  for (const auto& c : cases) {
    UserRecord u = UnpackUser(b.data());
    c.change(u);
    Image out{};
    PackUser(u, out.data());
    for (size_t i = 0; i < b.size(); ++i) {
      if (i >= c.from && i < c.to) continue;
      EXPECT_EQ(out[i], b[i]) << "byte " << i << " of case " << c.from;
    }
    EXPECT_NE(out, b) << c.from;
  }
}

TEST(UserRecord, LongValuesAreCutToTheirWidth) {
  UserRecord u;
  u.Name = std::string(50, 'N');
  u.Password = std::string(30, 'P');
  Image out{};
  PackUser(u, out.data());
  UserRecord back = UnpackUser(out.data());
  EXPECT_EQ(back.Name, std::string(40, 'N'));
  EXPECT_EQ(back.Password, std::string(20, 'P'));
  EXPECT_EQ(out[41], 0);  // From untouched by the long name
}

TEST(UserRecord, NewRecordHasZeroTails) {
  UserRecord u;
  u.Name = "AB";
  u.DownloadKB = 10.0;
  Image out;
  out.fill(0xEE);
  PackUser(u, out.data());
  Image expected{};
  expected[0] = 2; expected[1] = 'A'; expected[2] = 'B';
  expected[201] = 0x84; expected[206] = 0x20;
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace zun
