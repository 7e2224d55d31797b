// Message base storage: the header layout byte by byte, numbering with and without a
// pack line, messages and their lines, kills, last-read pointers, descriptors, and two
// processes appending to one base at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "shared/bytes.h"
#include "support/message_files.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

// The storage functions work on program-wide state: the open base, CurrentHeader, MessageLines and
// PackOffset. Tests set these, call a function and then look at the state or at the raw files on
// the temporary board.
class BaseStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // These values outlive a test, so each test starts from known ones. UserNumber picks the
    // record in a base's LMR file, and PackOffset shifts all message numbers.
    UserNumber = 1;
    PackOffset = 0;
    CurrentBaseNumber = 0;
  }
  // Closes the base a test left open, before the board member is destroyed.
  void TearDown() override { CloseBase(); }

  // An empty base n with the descriptor lines given.
  void MakeBase(int n, const std::string& descriptor) { WriteEmptyBase(board, std::to_string(n), descriptor); }
  // Appends a message of the given lines to the open base; returns its number.
  static int32_t Append(const std::string& subject, const std::vector<std::string>& lines) {
    // A fresh header keeps fields of the last message read or appended out of this one. Number is
    // left alone, since AppendMessage assigns it.
    CurrentHeader = MessageHeader{};
    CurrentHeader.To = "ALL";
    CurrentHeader.From = "JOHN DOE";
    CurrentHeader.Subject = subject;
    for (size_t k = 0; k < lines.size(); ++k) MessageLines[k + 1] = lines[k];
    EXPECT_TRUE(AppendMessage(int(lines.size())));
    return CurrentHeader.Number;
  }
  size_t Size(const std::string& name) const { return board.Read(name).size(); }

  TermBoard board;
};

// A header laid out by hand, field by field at its offset.
std::vector<uint8_t> HandMadeHeader() {
  // Bytes that no field sets stay zero, which the comparison after repacking relies on. The last
  // field, TextEnd, occupies bytes 157-160.
  std::vector<uint8_t> b(kMessageHeaderSize, 0);
  // A text is a length byte followed by its characters, so a 40-character field takes 41 bytes: To
  // 4-44, From 45-85, Subject 86-126, then Status at 127.
  auto text = [&](size_t at, const std::string& s) {
    b[at] = uint8_t(s.size());
    for (size_t k = 0; k < s.size(); ++k) b[at + 1 + k] = uint8_t(s[k]);
  };
  // Integers are stored low byte first. Four different bytes make a swapped order show.
  b[0] = 0x04, b[1] = 0x03, b[2] = 0x02, b[3] = 0x01;  // Number 0x01020304
  text(4, "ALL");
  // A text that fills its field to byte 85 borders directly on the length of Subject at 86, so an
  // offset wrong by one would damage one of the two.
  text(45, std::string(40, 'F'));  // a full 40-character From
  text(86, "Hello");
  b[127] = 1;  // Status private
  b[128] = 1;  // Received
  text(129, "06-30-89");
  text(138, "13:45:07");
  // -2 in two's complement is 0xFFFFFFFE, so the field must be read as signed.
  b[147] = 0xFE, b[148] = 0xFF, b[149] = 0xFF, b[150] = 0xFF;  // ReplyTo -2
  b[151] = 0x02, b[152] = 0x01;                                 // SenderRecord 0x0102
  // 70000 is 0x00011170. It doesn't fit in 16 bits: a reader that took only the two low bytes
  // would get 4464.
  b[153] = 0x70, b[154] = 0x11, b[155] = 0x01, b[156] = 0x00;  // TextStart 70000
  b[157] = 0x73, b[158] = 0x11, b[159] = 0x01, b[160] = 0x00;  // TextEnd 70003
  return b;
}

TEST(MessageHeaderLayout, EveryFieldAtItsOffset) {
  std::vector<uint8_t> bytes = HandMadeHeader();
  MessageHeader h = UnpackMessageHeader(bytes.data());
  EXPECT_EQ(h.Number, 0x01020304);
  EXPECT_EQ(h.To, "ALL");
  EXPECT_EQ(h.From, std::string(40, 'F'));
  EXPECT_EQ(h.Subject, "Hello");
  EXPECT_EQ(h.Status, 1);
  EXPECT_EQ(h.Received, 1);
  EXPECT_EQ(h.Date, "06-30-89");
  EXPECT_EQ(h.Time, "13:45:07");
  EXPECT_EQ(h.ReplyTo, -2);
  EXPECT_EQ(h.SenderRecord, 0x0102);
  EXPECT_EQ(h.TextStart, 70000);
  EXPECT_EQ(h.TextEnd, 70003);

  uint8_t packed[kMessageHeaderSize];
  PackMessageHeader(h, packed);
  // The array was not initialised, so equality over the whole record means that PackMessageHeader
  // writes every byte, including the zeros behind short texts.
  EXPECT_EQ(std::vector<uint8_t>(packed, packed + kMessageHeaderSize), bytes);

  // Texts longer than their field are cut; bytes behind a length are ignored on reading.
  h.Subject = std::string(50, 'S');
  PackMessageHeader(h, packed);
  // The 50 characters are cut to 40, and the length byte says 40 too. An uncut text would have run
  // over Status and the fields after it.
  EXPECT_EQ(packed[86], 40);
  EXPECT_EQ(packed[127], 1);  // Status right after the 41 bytes
  bytes[4] = 2;               // "AL", with "L" still behind the length
  EXPECT_EQ(UnpackMessageHeader(bytes.data()).To, "AL");
}

TEST(MessageHeaderLayout, StatusValuesAndLineRecords) {
  EXPECT_TRUE(IsPublicStatus(0) && IsPublicStatus(2));
  EXPECT_TRUE(IsPrivateStatus(1) && IsPrivateStatus(3));
  // Status 5 is neither private nor public, so the two tests are not opposites: code can't take
  // "not private" to mean public.
  EXPECT_FALSE(IsPrivateStatus(5) || IsPublicStatus(5));
  uint8_t line[kLineRecordSize];
  PackLineRecord(std::string(90, 'x'), line);
  EXPECT_EQ(line[0], 80);
  EXPECT_EQ(UnpackLineRecord(line), std::string(80, 'x'));
}

TEST_F(BaseStorageTest, NumbersFollowThePackOffset) {
  MakeBase(0, "Main Board\r\n");
  MakeBase(3, "PACK: 120\r\nPacked\r\n");
  EXPECT_EQ(ReadBaseDescriptor(0), "Main Board");
  EXPECT_EQ(PackOffset, 0);
  OpenBase(0);
  EXPECT_EQ(Append("first", {"a"}), 1);
  CloseBase();

  // Reading a descriptor returns the name and also sets PackOffset. The offset belongs to the base
  // read last, so it changes from 0 to 120 here.
  EXPECT_EQ(ReadBaseDescriptor(3), "Packed");
  EXPECT_EQ(PackOffset, 120);
  OpenBase(3);
  for (int k = 0; k < 57; ++k) Append("s" + std::to_string(k), {});
  // The count is of records in the file, while numbers have the offset added: 57 records after
  // offset 120 are the messages 121 to 177, and the next append gets 178.
  EXPECT_EQ(MessageCount(), 57);
  EXPECT_EQ(HighestMessage(), 177);
  ASSERT_TRUE(ReadMessage(121));  // the first remaining record
  EXPECT_EQ(CurrentHeader.Subject, "s0");
  EXPECT_EQ(CurrentHeader.Number, 121);
  EXPECT_EQ(Append("next", {"x"}), 178);
  ASSERT_TRUE(ReadMessage(178));
  EXPECT_EQ(CurrentHeader.Subject, "next");
  EXPECT_FALSE(ReadMessage(120));  // removed by the packer
  EXPECT_FALSE(ReadMessage(179));
}

// A pack run while a node has the base open takes two messages off the front: the
// node's next save still gets the next number, and reads by number find the same
// messages (the node's open files and locks stay valid: the pack writes in place).
TEST_F(BaseStorageTest, APackWhileTheBaseIsOpenKeepsEveryNumber) {
  MakeBase(4, "PACK: 10\r\nBusy\r\n");
  ReadBaseDescriptor(4);
  OpenBase(4);
  for (int k = 0; k < 4; ++k) Append("m" + std::to_string(k), {"line " + std::to_string(k)});
  for (int32_t m : {11, 12}) {
    ASSERT_TRUE(ReadMessage(m));
    CurrentHeader.Status = kStatusKilled;
    ASSERT_TRUE(RewriteHeader(m));
  }
  PackResult result;
  ASSERT_TRUE(PackBase(4, result)) << result.error;
  EXPECT_EQ(result.pack_offset, 12);
  EXPECT_EQ(Append("after", {"new"}), 15);
  EXPECT_EQ(PackOffset, 12);
  ASSERT_TRUE(ReadMessage(13));
  EXPECT_EQ(CurrentHeader.Subject, "m2");
  EXPECT_EQ(MessageLines[1], "line 2");
  ASSERT_TRUE(ReadMessage(15));
  EXPECT_EQ(MessageLines[1], "new");
  EXPECT_EQ(Size("M4.TXT"), 3 * kLineRecordSize);
}

TEST_F(BaseStorageTest, MessagesKeepTheirLines) {
  MakeBase(0, "Main\r\n");
  OpenBase(0);
  Append("one", {"line 1", "line 2", std::string(80, 'z')});
  Append("empty", {});
  Append("two", {"only"});
  // The three messages have 3, 0 and 1 lines. The empty one takes a header but no line record.
  EXPECT_EQ(Size("M0.TXT"), 4 * kLineRecordSize);
  EXPECT_EQ(Size("M0.MES"), 3 * kMessageHeaderSize);

  // Reading from the last to the first shows that each read finds its text by the header, not by
  // where the one before stopped. Message 2 must also bring the line count back to 0.
  ASSERT_TRUE(ReadMessage(3));
  // Text positions are line records counted from 0, and TextEnd is one past the last: message 1
  // has 0 to 3, message 2 is empty and message 3 has 3 to 4.
  EXPECT_EQ(CurrentHeader.TextStart, 3);
  EXPECT_EQ(CurrentHeader.TextEnd, 4);
  EXPECT_EQ(CurrentLineCount, 1);
  EXPECT_EQ(MessageLines[1], "only");
  ASSERT_TRUE(ReadMessage(2));
  EXPECT_EQ(CurrentLineCount, 0);
  ASSERT_TRUE(ReadMessage(1));
  EXPECT_EQ(CurrentHeader.To, "ALL");
  EXPECT_EQ(CurrentHeader.From, "JOHN DOE");
  EXPECT_EQ(CurrentLineCount, 3);
  EXPECT_EQ(MessageLines[1], "line 1");
  EXPECT_EQ(MessageLines[2], "line 2");
  EXPECT_EQ(MessageLines[3], std::string(80, 'z'));
}

TEST_F(BaseStorageTest, LineCountsBeyondTheBufferAreCut) {
  MakeBase(0, "Main\r\n");
  OpenBase(0);
  std::vector<std::string> many(kMessageLineCount);
  for (int k = 0; k < kMessageLineCount; ++k) many[size_t(k)] = "L" + std::to_string(k + 1);
  Append("full", many);
  ASSERT_TRUE(AppendMessage(300));  // more than one byte holds: 255, and the buffer 200
  // The header must record the cut count, not the 300 asked for, or later reads would run into the
  // text of the next message.
  EXPECT_EQ(CurrentHeader.TextEnd - CurrentHeader.TextStart, kMessageLineCount);
  EXPECT_EQ(Size("M0.TXT"), 2 * kMessageLineCount * kLineRecordSize);

  // A header whose count runs past the buffer (or past the text file) reads what fits.
  CurrentHeader.TextStart = 100;
  CurrentHeader.TextEnd = 100 + 255;
  // CurrentHeader still belongs to the second message and is written over the first. That does no
  // harm here, as only its text range is looked at.
  ASSERT_TRUE(RewriteHeader(1));
  ASSERT_TRUE(ReadMessage(1));
  EXPECT_EQ(CurrentLineCount, kMessageLineCount);
  EXPECT_EQ(MessageLines[1], "L101");
  CurrentHeader.TextStart = 398;
  CurrentHeader.TextEnd = 403;
  ASSERT_TRUE(RewriteHeader(1));
  ASSERT_TRUE(ReadMessage(1));
  EXPECT_EQ(CurrentLineCount, 2);  // records 398 and 399 are the last two
}

TEST_F(BaseStorageTest, KillingRewritesOneHeaderOnly) {
  MakeBase(0, "Main\r\n");
  OpenBase(0);
  for (const char* s : {"a", "b", "c"}) Append(s, {s});
  std::string text_before = board.Read("M0.TXT");
  // RewriteHeader stores the whole CurrentHeader, so the message has to be read first. Without
  // this, the header of "c", the last one appended, would overwrite that of "b".
  ASSERT_TRUE(ReadMessage(2));
  CurrentHeader.Status = kStatusKilled;
  ASSERT_TRUE(RewriteHeader(2));
  // A killed message keeps its record and its lines, so the numbers of the messages after it don't
  // move.
  EXPECT_EQ(MessageCount(), 3);
  EXPECT_EQ(board.Read("M0.TXT"), text_before);
  for (int32_t m = 1; m <= 3; ++m) {
    ASSERT_TRUE(ReadMessage(m));
    EXPECT_EQ(CurrentHeader.Number, m);
    EXPECT_EQ(CurrentHeader.Status, m == 2 ? kStatusKilled : kStatusPublic);
  }
  // Number 4 is just past the end: the rewrite must fail and not add a record.
  EXPECT_FALSE(RewriteHeader(4));
  EXPECT_EQ(MessageCount(), 3);
}

TEST_F(BaseStorageTest, AMissingBaseReadsAndWritesNothing) {
  OpenBase(9);
  EXPECT_FALSE(BaseIsOpen());
  EXPECT_EQ(MessageCount(), 0);
  EXPECT_FALSE(ReadMessage(1));
  // The number asked for is in the header even though the read failed, so callers have to go by
  // the return value.
  EXPECT_EQ(CurrentHeader.Number, 1);
  EXPECT_EQ(CurrentLineCount, 0);
  EXPECT_FALSE(AppendMessage(1));
  EXPECT_FALSE(board.Exists("M9.MES"));
  // Without a pointer file the user counts as having read nothing, and writing a pointer doesn't
  // create the file.
  EXPECT_EQ(ReadLastRead(9), 0);
  WriteLastRead(9, 5);
  EXPECT_FALSE(board.Exists("M9.LMR"));
}

TEST_F(BaseStorageTest, LastReadBeyondTheEndReadsZeroAndWritingExtends) {
  // Eight bytes are two 4-byte records, for users 0 and 1. A user's record starts at 4 times
  // UserNumber.
  std::string lmr(8, '\0');
  PutI32(reinterpret_cast<uint8_t*>(&lmr[4]), 33);  // record 1
  board.Write("M2.LMR", lmr);
  EXPECT_EQ(ReadLastRead(2), 33);
  UserNumber = 5;
  EXPECT_EQ(ReadLastRead(2), 0);
  EXPECT_EQ(ReadLastReadChecked(2), 0);
  // Record 5 starts at byte 20, past the end of the 8-byte file. The write fills the gap of
  // records 2 to 4 with twelve zero bytes, so those users read 0, and the file ends at 24 bytes.
  WriteLastRead(2, 77);
  std::string after = board.Read("M2.LMR");
  ASSERT_EQ(after.size(), 6 * kLastReadSize);
  EXPECT_EQ(after.substr(0, 8), lmr);
  EXPECT_EQ(after.substr(8, 12), std::string(12, '\0'));
  EXPECT_EQ(ReadLastRead(2), 77);
  UserNumber = 1;
  WriteLastRead(2, -4);  // inside the file: no growth
  EXPECT_EQ(board.Read("M2.LMR").size(), 6 * kLastReadSize);
  EXPECT_EQ(ReadLastRead(2), -4);
}

TEST_F(BaseStorageTest, DescriptorPackLinesAndName) {
  struct Case {
    const char* file;
    const char* name;
    int32_t pack;
  } cases[] = {
      {"Plain\r\n", "Plain", 0},
      {"PACK: 120\r\nPacked\r\nJOHN DOE\r\n", "Packed", 120},
      {"PACK: 7\r\nPACK: 9\r\nTwice\r\n", "Twice", 7},
      {"A name longer than twenty\r\n", "A name longer than t", 0},
      {"PACK: 12x\r\nOdd\r\n", "Odd", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    board.Write("M4.USR", c.file);
    // A value no descriptor here gives, so an expected 0 shows that the offset was set and not
    // just left over.
    PackOffset = -1;
    // Leading "PACK:" lines are skipped to reach the name, and the first of them gives the offset.
    // One with a bad number, "12x", is still skipped but counts as 0. Names are cut to 20
    // characters.
    EXPECT_EQ(ReadBaseDescriptor(4), c.name);
    EXPECT_EQ(PackOffset, c.pack);
  }
}

TEST_F(BaseStorageTest, MissingDescriptorOrPointersStopTheNode) {
  EXPECT_EXIT(ReadBaseDescriptor(4), ::testing::ExitedWithCode(2), "");
  // ReadLastRead gives 0 for a missing file, but the checked variant ends the process with code 2,
  // so it has to run in a child.
  EXPECT_EXIT(ReadLastReadChecked(4), ::testing::ExitedWithCode(2), "");
}

TEST_F(BaseStorageTest, SessionStartsInBaseZero) {
  MakeBase(0, "PACK: 3\r\nMain Board\r\n");
  // Every value is set to something other than what the start must leave, so none can pass by
  // chance.
  CurrentBaseNumber = 6;
  AnonymousBase = true;
  MemorisedMessage = 12;
  StartInBaseZero();
  EXPECT_EQ(CurrentBaseNumber, 0);
  EXPECT_EQ(CurrentBaseName, "Main Board");
  EXPECT_EQ(PackOffset, 3);
  EXPECT_FALSE(AnonymousBase);
  EXPECT_EQ(MemorisedMessage, 0);
}

// Two nodes saving into one base at the same time: every message's lines are its own
// and follow each other in M0.TXT.
TEST_F(BaseStorageTest, TwoProcessesAppendingNeverInterleave) {
  MakeBase(0, "Main\r\n");
  constexpr int kMessages = 150;
  constexpr int kLines = 12;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      // Each child opens the base after the fork, so the two have separate open files, as two
      // nodes would, and don't share one file position.
      OpenBase(0);
      for (int m = 0; m < kMessages; ++m) {
        CurrentHeader = MessageHeader{};
        CurrentHeader.From = "W" + std::to_string(w);
        CurrentHeader.Subject = std::to_string(m);
        for (int k = 1; k <= kLines; ++k)
          MessageLines[size_t(k)] = CurrentHeader.From + " " + CurrentHeader.Subject + " " +
                                    std::to_string(k);
        if (!AppendMessage(kLines)) _exit(1);
      }
      CloseBase();
      // _exit skips destructors and exit handlers, so a child can't run the clean-up that belongs
      // to the parent while the other writer is still at work.
      _exit(0);
    }
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  OpenBase(0);
  ASSERT_EQ(MessageCount(), 2 * kMessages);
  int next[2] = {0, 0};
  for (int32_t m = 1; m <= 2 * kMessages; ++m) {
    ASSERT_TRUE(ReadMessage(m));
    EXPECT_EQ(CurrentHeader.Number, m);
    // With 12 lines each, message 3 must start at record 24. A gap, an overlap or headers stored
    // in another order than their texts would break this sum.
    EXPECT_EQ(CurrentHeader.TextStart, (m - 1) * kLines);
    int w = CurrentHeader.From == "W1" ? 1 : 0;
    // How the two writers alternate is open, so a counter for each checks that its own subjects
    // still run from 0 to 149.
    EXPECT_EQ(CurrentHeader.Subject, std::to_string(next[w]++));  // each writer's in order
    ASSERT_EQ(CurrentLineCount, kLines);
    for (int k = 1; k <= kLines; ++k)
      ASSERT_EQ(MessageLines[size_t(k)], CurrentHeader.From + " " + CurrentHeader.Subject + " " +
                                             std::to_string(k));
  }
}

}  // namespace
}  // namespace zun
