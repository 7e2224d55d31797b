// Menu codes 40, 41 and 42 in a remote session, with the test's own protocol batch
// files: the packet sent and LastRead moved only when the program reports it sent, the
// replies posted once as the caller's own, broken packets refused with nothing posted,
// the caller's bases and limits kept in the caller's settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../files/files_fixture.h"
#include "messages/message_base.h"
#include "offline/offline.h"
#include "pc/dosfs.h"
#include "rep_fixture.h"
#include "shared/bytes.h"
#include "shared/conference_record.h"
#include "support/message_files.h"

namespace zun {
namespace {

// The send program keeps what it sent and exits with SEND.RC's code; the receive program
// delivers REP.IN and exits with RECV.RC's code.
const char kSendBatch[] = "cp \"$3\" GOT.QWK\nexit $(cat SEND.RC 2>/dev/null || echo 0)\n";
const char kReceiveBatch[] = "cp REP.IN \"$3\"\nexit $(cat RECV.RC 2>/dev/null || echo 0)\n";

class OfflineTest : public FilesTest {
 protected:
  static void DownloadQwk() { DownloadQwkPacket(CommandLine); }
  static void UploadRep() { UploadRepPacket(CommandLine); }

  void SetUp() override {
    FilesTest::SetUp();
    Write("TSS.BAT", kSendBatch);
    Write("TSR.BAT", kReceiveBatch);
    NodeConfig.SendLevel = 10;
    NodeConfig.ReplyLevel = 10;
    for (const char* n : {"0", "7"}) {
      WriteEmptyBase(board, n, std::string(n) == "0" ? "General\r\n" : "Seven\r\n");
      WriteLastReadFile(board, n, 4);
      Write(std::string("TEXT/TEXT.") + n, "Title\r\n");
    }
    uint8_t record[kConferenceRecordSize];
    PackConferenceRecord({7, 0}, record);
    Write("CNUMS.DAT", std::string(reinterpret_cast<const char*>(record), sizeof record));
    LoadConferenceList();
  }

  int32_t Post(int32_t base, const std::string& to, const std::string& subject, uint8_t status = kStatusPublic) {
    MessageHeader h;
    h.To = to;
    h.From = "MARY SMITH";
    h.Subject = subject;
    h.Status = status;
    h.Date = "01-02-27";
    h.Time = "10:00:00";
    EXPECT_TRUE(PostMessage(base, h, {"Text of " + subject}));
    return h.Number;
  }

  std::vector<MessageHeader> Headers(const std::string& base) {
    std::string bytes = Read("M" + base + ".MES");
    std::vector<MessageHeader> headers;
    for (size_t at = 0; at + kMessageHeaderSize <= bytes.size(); at += kMessageHeaderSize)
      headers.push_back(UnpackMessageHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return headers;
  }

  // The packet the send program kept, unpacked.
  PacketFiles Received() {
    PacketFiles files;
    std::string error;
    EXPECT_TRUE(ReadZipArchive("GOT.QWK", 1 << 24, files, error)) << error;
    return files;
  }

  static size_t MessagesIn(const PacketFiles& files) {
    const std::string& dat = files.at("MESSAGES.DAT");
    size_t count = 0;
    for (size_t block = 1; block * kQwkBlockSize < dat.size(); ++count) {
      QwkHeader h = UnpackQwkHeader(reinterpret_cast<const uint8_t*>(dat.data()) + block * kQwkBlockSize);
      block += size_t(ParseDecimal(h.Blocks));
    }
    return count;
  }

  std::string Upload(const PacketFiles& zip_files) {
    std::string error;
    EXPECT_TRUE(WriteZipArchive("REP.IN", zip_files, error)) << error;
    return Remote(UploadRep, {{"<43> ", "z\r"}});
  }
  std::string UploadReplies(const std::vector<TestReply>& replies) {
    return Upload({{"ZUN.MSG", RepBlocks("ZUN", replies)}});
  }
};

TEST_F(OfflineTest, PacketIsSentAndLastReadMovesOnlyWhenTheProgramReportsItSent) {
  Post(0, "ALL", "Public one");
  Post(0, "BOB JONES", "Private to another", kStatusPrivate);
  Post(0, "JOHN DOE", "Private to the caller", kStatusPrivate);
  Post(7, "ALL", "In seven");
  int32_t last7 = Post(7, "ALL", "Killed");
  OpenBase(7);
  ASSERT_TRUE(ReadMessage(last7));
  CurrentHeader.Status = kStatusKilled;
  ASSERT_TRUE(RewriteHeader(last7));
  CloseBase();

  Write("SEND.RC", "1");  // the transfer failed
  std::string got = Remote(DownloadQwk, {{"<43> ", "z\r"}});
  EXPECT_NE(got.find("3 new messages packed into ZUN.QWK."), std::string::npos) << got;
  EXPECT_NE(got.find("The packet was not sent: your messages stay new"), std::string::npos) << got;
  EXPECT_EQ(ReadLastRead(0), 0);
  EXPECT_EQ(ReadLastRead(7), 0);
  EXPECT_EQ(SavedCaller().Downloads, SampleCaller().Downloads);

  Write("SEND.RC", "0");
  got = Remote(DownloadQwk, {{"<43> ", "z\r"}});
  EXPECT_NE(got.find("<138> ZUN.QWK via Zmodem"), std::string::npos) << got;
  PacketFiles files = Received();
  EXPECT_EQ(MessagesIn(files), 3u);  // the other caller's private message and the killed one stay out
  const std::string& dat = files.at("MESSAGES.DAT");
  EXPECT_NE(dat.find("Private to the caller"), std::string::npos);
  EXPECT_EQ(dat.find("Private to another"), std::string::npos);
  EXPECT_EQ(dat.find("Killed"), std::string::npos);
  EXPECT_EQ(ReadLastRead(0), 3);
  EXPECT_EQ(ReadLastRead(7), 2);
  EXPECT_EQ(SavedCaller().Downloads, SampleCaller().Downloads + 1);
  EXPECT_TRUE(!DosFileExists("QWK1\\ZUN.QWK"));

  got = Remote(DownloadQwk, {});
  EXPECT_NE(got.find("There are no new messages in your offline-mail bases."), std::string::npos) << got;
}

TEST_F(OfflineTest, ChoicesOfBasesAndLimitsAreKeptAndShapeThePacket) {
  for (int k = 0; k < 4; ++k) Post(0, "ALL", "Zero " + std::to_string(k));
  Post(7, "ALL", "Seven");
  std::string got = Remote(ChooseOfflineMail, {{"when done: ", "7\r"},
                                               {"when done: ", "99\r"},
                                               {"when done: ", "\r"},
                                               {"Enter keeps 500): ", "2\r"},
                                               {"Enter keeps 3000): ", "\r"}});
  EXPECT_NE(got.find("Bases you may read: 0 General, 7 Seven"), std::string::npos) << got;
  EXPECT_NE(got.find("No base 99 among the bases you may read."), std::string::npos) << got;
  EXPECT_NE(got.find("In your packets: 0 General\r\n"), std::string::npos) << got;
  std::string settings = Read("USERS/1.INI");
  EXPECT_NE(settings.find("bases = 0"), std::string::npos) << settings;
  EXPECT_NE(settings.find("per_base = 2"), std::string::npos) << settings;

  Remote(DownloadQwk, {{"<43> ", "z\r"}});
  PacketFiles files = Received();
  EXPECT_EQ(MessagesIn(files), 2u);
  EXPECT_EQ(files.count("007.NDX"), 0u);
  EXPECT_NE(files.at("CONTROL.DAT").find("7\r\nSeven\r\n"), std::string::npos);  // still listed for replies
  EXPECT_EQ(files.at("TOREADER.EXT"), "AREA 0 a\r\n");
  EXPECT_EQ(ReadLastRead(0), 2);  // the two not sent stay new
  EXPECT_EQ(ReadLastRead(7), 0);
}

TEST_F(OfflineTest, RepliesArePostedOnceAsTheCallersOwnWithTheirLongFieldsAndPrivacy) {
  int32_t original = Post(0, "ALL", "Hello");
  std::string long_to = "MARY ELIZABETH SMITH-WESSON";
  std::string long_subject = "Re: a subject longer than the header holds";
  TestReply public_reply;
  public_reply.to = long_to.substr(0, 25);
  public_reply.subject = long_subject.substr(0, 25);
  public_reply.reply_to = std::to_string(original);
  public_reply.text = "To: " + long_to + "\xE3Subject: " + long_subject + "\xE3\xE3" +
                      "Thanks \x1b]0;evil title\x07" "for this\xE3" + std::string(100, 'w') + " tail\xE3";
  TestReply private_reply;
  private_reply.conference = "7";
  private_reply.to = "bob jones";
  private_reply.subject = "Just for you";
  private_reply.status = '+';

  std::string got = UploadReplies({public_reply, private_reply});
  EXPECT_NE(got.find("2 replies posted."), std::string::npos) << got;
  std::vector<MessageHeader> zero = Headers("0");
  ASSERT_EQ(zero.size(), 2u);
  const MessageHeader& posted = zero[1];
  EXPECT_EQ(posted.From, "JOHN DOE");  // whatever the packet said
  EXPECT_EQ(posted.To, long_to);
  EXPECT_EQ(posted.Subject, long_subject.substr(0, kHeaderNameWidth));
  EXPECT_EQ(posted.Status, kStatusPublic);
  EXPECT_EQ(posted.ReplyTo, original);
  OpenBase(0);
  ASSERT_TRUE(ReadMessage(posted.Number));
  CloseBase();
  ASSERT_EQ(CurrentLineCount, 3);  // the long line wrapped at a blank
  EXPECT_EQ(MessageLines[1], "Thanks for this");
  EXPECT_EQ(MessageLines[2], std::string(100, 'w').substr(0, 80));
  std::vector<MessageHeader> seven = Headers("7");
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_EQ(seven[0].To, "BOB JONES");
  EXPECT_EQ(seven[0].Status, kStatusPrivate);
  EXPECT_EQ(seven[0].From, "JOHN DOE");

  got = UploadReplies({public_reply, private_reply});
  EXPECT_NE(got.find("0 replies posted; 2 posted before from this packet were not posted again."),
            std::string::npos)
      << got;
  EXPECT_EQ(Headers("0").size(), 2u);
  EXPECT_EQ(Headers("7").size(), 1u);
}

TEST_F(OfflineTest, BrokenOrRefusedPacketsPostNothing) {
  Post(0, "ALL", "Hello");
  TestReply good;
  std::string msg = RepBlocks("ZUN", {good});
  struct Case {
    const char* what;
    PacketFiles files;
    const char* says;
  };
  TestReply wrong_base = good;
  wrong_base.conference = "3";
  TestReply no_count = good;
  no_count.blocks = "x";
  TestReply too_many = good;
  too_many.blocks = "9";
  TestReply no_conference = good;
  no_conference.conference = "seven";
  TestReply to_all_private = good;
  to_all_private.to = "ALL";
  to_all_private.status = '+';
  TestReply no_subject = good;
  no_subject.subject = "";
  std::vector<Case> cases = {
      {"truncated block", {{"ZUN.MSG", msg.substr(0, msg.size() - 1)}}, "cut short"},
      {"block count past the end", {{"ZUN.MSG", RepBlocks("ZUN", {good, too_many})}}, "runs past the end"},
      {"block count not a number", {{"ZUN.MSG", RepBlocks("ZUN", {no_count})}}, "has no block count"},
      {"conference not a number", {{"ZUN.MSG", RepBlocks("ZUN", {no_conference})}}, "names no conference"},
      {"a base the caller may not post to", {{"ZUN.MSG", RepBlocks("ZUN", {good, wrong_base})}},
       "Reply 2 is for conference 3, where you may not post."},
      {"another board's id", {{"ZUN.MSG", RepBlocks("OTHER", {good})}}, "is for OTHER, not for this board (ZUN)"},
      {"another board's file", {{"OTHER.MSG", RepBlocks("OTHER", {good})}}, "holds no ZUN.MSG"},
      {"a zip bomb", {{"ZUN.MSG", msg + std::string(2 << 20, ' ')}}, "unpacks to more than 1024 KB"},
      {"a parent path", {{"../ZUN.MSG", msg}}, "folder or drive in its name"},
      {"a folder", {{"REPLY/ZUN.MSG", msg}}, "folder or drive in its name"},
      {"a drive", {{"C:ZUN.MSG", msg}}, "folder or drive in its name"},
      {"no subject", {{"ZUN.MSG", RepBlocks("ZUN", {no_subject})}}, "has no subject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = Upload(c.files);
    EXPECT_NE(got.find(c.says), std::string::npos) << got;
    EXPECT_NE(got.find("Nothing was posted."), std::string::npos) << got;
    EXPECT_EQ(Headers("0").size(), 1u);
    EXPECT_TRUE(Headers("7").empty());
  }
  // Not an archive at all, and a transfer that failed although the file arrived (as rz
  // ends when the carrier drops).
  Write("REP.IN", "this is not a zip");
  std::string got = Remote(UploadRep, {{"<43> ", "z\r"}});
  EXPECT_NE(got.find("not a ZIP archive"), std::string::npos) << got;
  std::string error;
  ASSERT_TRUE(WriteZipArchive("REP.IN", {{"ZUN.MSG", msg}}, error));
  Write("RECV.RC", "1");
  got = Remote(UploadRep, {{"<43> ", "z\r"}});
  EXPECT_NE(got.find("No reply packet arrived: nothing was posted."), std::string::npos) << got;
  EXPECT_EQ(Headers("0").size(), 1u);
  EXPECT_FALSE(DosFileExists("QWK1\\ZUN.REP"));
}

// The protocol program has the whole packet when the caller hangs up: the node ends the
// call and posts nothing, whatever the program says.
TEST_F(OfflineTest, ACarrierDropDuringTheUploadPostsNothing) {
  Post(0, "ALL", "Hello");
  std::string error;
  ASSERT_TRUE(WriteZipArchive("REP.IN", {{"ZUN.MSG", RepBlocks("ZUN", {TestReply{}})}}, error));
  Write("TSR.BAT", "cp REP.IN \"$3\"\n: > ARRIVED\nwhile [ ! -f DROPPED ]; do sleep 0.05; done\nexit 0\n");
  board.ShareWithChild();
  EXPECT_EXIT(
      {
        alarm(20);
        line.Disconnect();
        line.Connect();
        LocalSession = false;
        line.Start({{"<43> ", "z\r"}});
        std::thread drop([this] {
          while (!Exists("ARRIVED")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          line.DropCarrier();
          Write("DROPPED", "");
        });
        drop.detach();
        UploadRep();
        std::exit(9);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Headers("0").size(), 1u);
  EXPECT_NE(Log().find("Carrier Dropped"), std::string::npos) << Log();
}

}  // namespace
}  // namespace zun
