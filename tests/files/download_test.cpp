// Downloads: the file looked for in the areas open to the caller, the protocol's
// <prefix>S.BAT run with the port, the speed and the file's host path, and the
// caller's counters and minutes afterwards.
#include <gtest/gtest.h>

#include <string>

#include "files_fixture.h"
#include "pc/dosfs.h"

namespace zun {
namespace {

const char kSendBatch[] =
    "printf '%s|%s|%s\\n' \"$1\" \"$2\" \"$3\" > SENT.ARGS\n"
    "cat \"$3\" > SENT.BIN\n"
    "echo FROM THE PROTOCOL PROGRAM\n";

class DownloadTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Write("TSS.BAT", kSendBatch);
    // Area 2 (level 10) and area 7 (level 50) both hold FILE.ZIP; area 7 also BIG.ZIP.
    NodeConfig.DownloadDirectory[1] = "AREA2";
    NodeConfig.DownloadLevel[1] = 10;
    NodeConfig.DownloadDirectory[6] = "AREA7";
    NodeConfig.DownloadLevel[6] = 50;
    Write("AREA2/FILE.ZIP", std::string(1500, 'a'));
    Write("AREA7/FILE.ZIP", std::string(3000, 'b'));
    Write("AREA7/BIG.ZIP", std::string(100 * 1024, 'c'));
  }
};

TEST_F(DownloadTest, SendsFromTheHighestAreaOpenToTheCallerAndCountsIt) {
  struct Case {
    int16_t level;
    std::string area;
    char fill;
    int64_t size;
  };
  for (const Case& c : {Case{20, "AREA2", 'a', 1500}, Case{60, "AREA7", 'b', 3000}}) {
    SCOPED_TRACE(c.level);
    UserRecord caller = SampleCaller();
    caller.SecLevel = c.level;
    caller.Downloads = 4;
    caller.DownloadKB = 10;
    SetCaller(caller);
    std::remove((board.path() + "/SENT.BIN").c_str());
    CommandLine = "D FILE.ZIP";  // the name typed after the command's key: nothing asked
    std::string got = Remote(Download, {{"<43> ", "z\r"}});

    EXPECT_EQ(got.find("<40>"), std::string::npos) << got;
    EXPECT_NE(got.find("Pick one\r\n<43> "), std::string::npos) << got;
    std::string k = c.size == 1500 ? "1" : "3";
    std::string blocks = c.size == 1500 ? "12" : "23";
    EXPECT_NE(got.find("\r\n\r\n<136>Filename: <137>FILE.ZIP\r\n"
                       "<136>Protocol: <137>Zmodem\r\n"
                       "<136>FileSize: <137>" + std::to_string(c.size) + " (" + k + "K)\r\n"
                       "<136>  Blocks: <137>" + blocks + "\r\n"
                       "<136>XferTime: <136>1 minutes (approx.)\r\n\r\n"
                       "<138> FILE.ZIP via Zmodem <139>\r\n"),
              std::string::npos)
        << got;
    // The protocol program talks to the caller on the line; the node finishes after it.
    EXPECT_NE(got.find("FROM THE PROTOCOL PROGRAM\n"), std::string::npos) << got;
    EXPECT_NE(got.find("FROM THE PROTOCOL PROGRAM\n\r\n<44>\r\n"), std::string::npos) << got;

    EXPECT_EQ(Read("SENT.ARGS"), "1|2400|" + HostPath(c.area + "\\FILE.ZIP") + "\n");
    EXPECT_EQ(Read("SENT.BIN"), std::string(size_t(c.size), c.fill));
    UserRecord saved = SavedCaller();
    EXPECT_EQ(saved.Downloads, 5);
    EXPECT_NEAR(saved.DownloadKB, 10 + double(c.size) / 1024, 1e-6);
    EXPECT_NE(Log().find("Download of " + c.area + "\\FILE.ZIP at 12:0"), std::string::npos) << Log();
    EXPECT_NE(Log().find(" completed\r\n"), std::string::npos);
  }
}

TEST_F(DownloadTest, AsksForTheNameWhenNoneWasTypedAndTheArgumentFixesIt) {
  std::string got = Remote(Download, {{"<40> ", "file.zip\r"}, {"<43> ", "Z\r"}});
  EXPECT_NE(got.find("\r\n<40> file.zip"), std::string::npos) << got;
  EXPECT_NE(got.find("Filename: <137>FILE.ZIP\r\n"), std::string::npos) << got;
  EXPECT_EQ(Read("SENT.BIN"), std::string(1500, 'a'));

  std::remove((board.path() + "/SENT.BIN").c_str());
  CommandArgument = "file.zip";  // the sysop's fixed name wins over what was typed
  CommandLine = "D OTHER.ZIP";
  got = Remote(Download, {{"<43> ", "Z\r"}});
  EXPECT_EQ(got.find("<40>"), std::string::npos) << got;
  EXPECT_EQ(Read("SENT.BIN"), std::string(1500, 'a'));
}

TEST_F(DownloadTest, RefusesWithoutRunningAnything) {
  struct Case {
    std::string command_line;
    int16_t time_left;
    std::string said;
  };
  const Case cases[] = {
      {"D NOWHERE.ZIP", 45, "<41>\r\n"},
      {"D BIG.ZIP", 45, "<41>\r\n"},           // only in area 7, above level 20
      {"D ..\\ZUN.USR", 45, "<41>\r\n"},       // would climb out of area 2
      {"D ../ZUN.USR", 45, "<41>\r\n"},
      {"D C:ZUN.USR", 45, "<41>\r\n"},
      {"D FILE.ZIP X", 45, "<41>\r\n"},
      {"D FILE.ZIP", 0, "<42>\r\n"},           // 1 minute needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    UserRecord caller = SampleCaller();
    caller.TimeLeft = c.time_left;
    SetCaller(caller);
    CommandLine = c.command_line;
    CommandArgument.clear();
    std::string got = Remote(Download, {});
    EXPECT_EQ(got, c.said);
    EXPECT_FALSE(Exists("SENT.ARGS"));
    EXPECT_EQ(CurrentUser.Downloads, 0);
  }
}

TEST_F(DownloadTest, SlowCallersGetTheTextAndNoQuestion) {
  NodeConfig.MinTransferSpeed = 9600;
  std::string got = Remote(Download, {});
  EXPECT_EQ(got, "TOO SLOW TO TRANSFER\r\n");
}

TEST_F(DownloadTest, NoProtocolChosenEndsTheCommand) {
  std::string got = Remote(Download, {{"<40> ", "FILE.ZIP\r"}, {"<43> ", "Q\r"}});
  EXPECT_EQ(got.find("<136>"), std::string::npos) << got;
  EXPECT_FALSE(Exists("SENT.ARGS"));
  EXPECT_TRUE(CommandLine.empty());
}

TEST_F(DownloadTest, DownloadTimeComesOffTheCallersMinutes) {
  // The protocol program takes two or three emulated minutes; the minute check may take
  // one more while the node talks, but no more than that without the transfer's own.
  Write("TSS.BAT", "sleep 2.5\n");
  CommandLine = "D FILE.ZIP";
  Remote(Download, {{"<43> ", "Z\r"}});
  int16_t left = SavedCaller().TimeLeft;
  EXPECT_GE(left, 41);
  EXPECT_LE(left, 43);
}

TEST_F(DownloadTest, AtTheConsoleTheFileIsCopied) {
  LocalSession = true;
  CommandLine = "D FILE.ZIP";
  TypeLocally("Z\rCOPIED.ZIP\r");
  Download();
  EXPECT_EQ(Read("COPIED.ZIP"), std::string(1500, 'a'));
  EXPECT_FALSE(Exists("SENT.ARGS"));
  EXPECT_EQ(SavedCaller().Downloads, 1);
}

}  // namespace
}  // namespace zun
