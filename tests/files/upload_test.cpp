// Uploads: the name, description and list asked before the protocol's <prefix>R.BAT
// runs, the file judged by its presence afterwards, the list line, the counters, and
// the message editor's upload of a message text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/files_internal.h"
#include "files_fixture.h"
#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "pc/exit.h"
#include "support/small_disk.h"

namespace zun {
namespace {

// Receives "uploaded bytes" into $3, as a protocol program leaves the file.
const char kReceiveBatch[] =
    "printf '%s|%s|%s\\n' \"$1\" \"$2\" \"$3\" > RECEIVED.ARGS\n"
    "printf 'uploaded bytes' > \"$3\"\n";

const char kListTwo[] = "0\r\nOLD.ZIP           99 01-01-90 An older file\r\n";

class UploadTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Write("TSR.BAT", kReceiveBatch);
    Write("TEXT/FILE.2", kListTwo);
    NodeConfig.DownloadDirectory[0] = "AREA1";
    Write("AREA1/TAKEN.ZIP", "already offered");
  }
  // The caller's answers up to the protocol question.
  static Steps Answers(const std::string& name, const std::string& list = "2") {
    return {{"<45> ", name + "\r"},
            {"(49 Chars max):              ", "A fine new file\r"},
            {"<49> ", list + "\r"},
            {"<43> ", "Z\r"}};
  }
};

TEST_F(UploadTest, ReceivesTheFileDescribesItInTheListAndCountsIt) {
  std::string got = Remote(Upload, Answers("new.zip"));
  EXPECT_NE(got.find("\r\n<48>\r\n(49 Chars max):              A fine new file"), std::string::npos) << got;
  EXPECT_NE(got.find("THE MENU OF LISTS\r\n\r\n<49> 2"), std::string::npos) << got;
  EXPECT_NE(got.find("\r\n\r\n<136>Filename: <137>NEW.ZIP\r\n"
                     "<136>Protocol: <137>Zmodem\r\n\r\n"
                     "<148> NEW.ZIP via TS <139>\r\n"),
            std::string::npos)
      << got;
  EXPECT_NE(got.find("\r\n<47>\r\n"), std::string::npos) << got;

  EXPECT_EQ(Read("RECEIVED.ARGS"), "1|2400|" + HostPath("UPLOAD\\NEW.ZIP") + "\n");
  EXPECT_EQ(Read("TEXT/FILE.2"), std::string(kListTwo) + "NEW.ZIP           14 01-02-90 A fine new file\r\n");
  EXPECT_EQ(CurrentUser.Uploads, 1);
  EXPECT_NEAR(CurrentUser.UploadKB, 14.0 / 1024, 1e-9);
  EXPECT_EQ(UploadMarker, "NO MESSAGE");
  EXPECT_NE(Log().find("Upload of NEW.ZIP completed.\r\n"), std::string::npos) << Log();
}

TEST_F(UploadTest, TheDescriptionIsStoredWithoutControlSequences) {
  Remote(Upload, {{"<45> ", "NEW.ZIP\r"},
                      {"(49 Chars max):              ", "\x1b[32mGreen\x1b[0m \x1b]0;owned\x1b\\game\x1b[2J\r"},
                      {"<49> ", "2\r"},
                      {"<43> ", "Z\r"}});
  EXPECT_EQ(Read("TEXT/FILE.2"),
            std::string(kListTwo) + "NEW.ZIP           14 01-02-90 \x1b[32mGreen\x1b[0m game\r\n");
}

TEST_F(UploadTest, TheListLineGoesAfterALastLineWithoutItsEndAndInPlaceOfCtrlZ) {
  const std::string list_line = "NEW.ZIP           14 01-02-90 A fine new file\r\n";
  struct Case {
    std::string before, after;
  };
  for (const Case& c : {Case{"0\r\nLAST", "0\r\nLAST\r\n"}, Case{"0\r\nLAST\r\n\x1a", "0\r\nLAST\r\n"},
                        Case{"0\nLAST\n", "0\nLAST\n"}}) {
    Write("TEXT/FILE.2", c.before);
    std::remove((board.path() + "/UPLOAD/NEW.ZIP").c_str());
    Remote(Upload, Answers("NEW.ZIP"));
    EXPECT_EQ(Read("TEXT/FILE.2"), c.after + list_line);
  }
}

TEST_F(UploadTest, RefusedBeforeTheTransfer) {
  struct Case {
    std::string name, list;
    int16_t level;
    bool asked_description;
    std::string said;
  };
  Write("UPLOAD/WAITING.ZIP", "not yet checked");
  const Case cases[] = {
      // Names that would reach outside the directory, mean something to a shell or name
      // a device are refused with the reason; an empty one ends without a word.
      {"..\\ZUN.USR", "2", 20, false, "\r\nA file name may not name a drive or a directory.\r\n"},
      {"../ZUN.USR", "2", 20, false, "\r\nA file name may not name a drive or a directory.\r\n"},
      {"C:ZUN.USR", "2", 20, false, "\r\nA file name may not name a drive or a directory.\r\n"},
      {"UPLOAD\\X", "2", 20, false, "\r\nA file name may not name a drive or a directory.\r\n"},
      {"A B", "2", 20, false, "\r\nA file name may not hold a blank.\r\n"},
      {"$(ID).ZIP", "2", 20, false, "\r\nA file name may not hold \"$\".\r\n"},
      {"-R", "2", 20, false, "\r\nA file name may not begin with \"-\".\r\n"},
      {"nul.txt", "2", 20, false, "\r\n\"NUL\" is the name of a DOS device, not of a file.\r\n"},
      {"TOOLONGNAME.ZIP", "2", 20, false, "characters, then optionally a dot"},
      {"", "2", 20, false, ""},
      {"taken.zip", "2", 20, false, "<46>\r\n"},    // offered in a download area
      {"WAITING.ZIP", "2", 99, false, "<46>\r\n"},  // the sysop may not replace one waiting
      {"FRESH.ZIP", "9", 20, true, "Invalid file directory name.\r\n"},
      {"FRESH.ZIP", "2A", 20, true, ""},
      {"FRESH.ZIP", "..", 20, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.list);
    UserRecord caller = SampleCaller();
    caller.SecLevel = c.level;
    SetCaller(caller);
    Steps steps = {{"<45> ", c.name + "\r"}};
    if (c.asked_description) {
      steps.push_back({"(49 Chars max):              ", "Description\r"});
      steps.push_back({"<49> ", c.list + "\r"});
    }
    std::string got = Remote(Upload, steps);
    EXPECT_EQ(got.find("<48>") != std::string::npos, c.asked_description) << got;
    if (!c.said.empty()) {
      EXPECT_NE(got.find(c.said), std::string::npos) << got;
    }
    EXPECT_EQ(got.find("<43>"), std::string::npos) << got;
    EXPECT_EQ(got.find("Overwritting"), std::string::npos) << got;
    EXPECT_FALSE(Exists("RECEIVED.ARGS"));
  }
  EXPECT_EQ(Read("UPLOAD/WAITING.ZIP"), "not yet checked");
  EXPECT_EQ(Read("TEXT/FILE.2"), kListTwo);
  EXPECT_FALSE(Exists("TEXT/FILE.9"));
}

TEST_F(UploadTest, TheSysopMayUploadANameOfferedInAnArea) {
  UserRecord caller = SampleCaller();
  caller.SecLevel = 99;
  SetCaller(caller);
  std::string got = Remote(Upload, Answers("TAKEN.ZIP"));
  EXPECT_NE(got.find("<46>\r\nSysop Overwritting Priviliges Engaged\r\n\r\n<48>"), std::string::npos) << got;
  EXPECT_EQ(Read("UPLOAD/TAKEN.ZIP"), "uploaded bytes");
  EXPECT_EQ(Read("AREA1/TAKEN.ZIP"), "already offered");
}

// Nothing there after the protocol, or an empty file (what a disk that took none of it
// leaves): aborted, nothing listed or counted, and no empty file left behind.
TEST_F(UploadTest, NothingReceivedIsAnAbortedUpload) {
  for (const char* batch : {"exit 0\n", ": > \"$3\"\n"}) {
    SCOPED_TRACE(batch);
    Write("TSR.BAT", batch);
    CommandArgument = "";
    std::string got = Remote(Upload, Answers("NEW.ZIP"));
    EXPECT_NE(got.find("<112>\r\n"), std::string::npos) << got;
    EXPECT_EQ(got.find("<47>"), std::string::npos) << got;
    EXPECT_EQ(CommandArgument, "ABORTED");
    EXPECT_EQ(CurrentUser.Uploads, 0);
    EXPECT_EQ(Read("TEXT/FILE.2"), kListTwo);
    EXPECT_FALSE(Exists("UPLOAD/NEW.ZIP"));
    EXPECT_NE(Log().find("Upload Aborted.\r\n"), std::string::npos);
    EXPECT_EQ(Log().find("Upload of"), std::string::npos);
  }
}

// The list's disk is full when the file has come: never "received" for a file no list
// names. The caller hears what was not kept, the file goes, the list keeps what it
// held, and the call ends as a write fault.
TEST_F(UploadTest, AListTheDiskCannotExtendEndsTheCallAndKeepsNoFile) {
  SmallDisk disk(8, "LISTS");
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  const std::string full_page = std::string(kListTwo) + std::string(4096 - sizeof kListTwo - 1, 'x') + "\r\n";
  for (const char* name : {"PROTO.LST", "FILE.MEN"}) std::ofstream(name, std::ios::binary) << Read(std::string("TEXT/") + name);
  std::ofstream("FILE.2", std::ios::binary) << full_page;
  disk.LeavePagesFree(0);
  ASSERT_EQ(chdir(board.path().c_str()), 0);
  NodeConfig.TextDirectory = "LISTS";
  line.Disconnect();
  line.Connect();
  LocalSession = false;
  line.Start(Answers("NEW.ZIP"));
  struct Ended {
    int code;
  };
  SetExitInterceptor([](int code) { throw Ended{code}; });
  int code = 0;
  try {
    Upload();
  } catch (const Ended& ended) {
    code = ended.code;
  }
  SetExitInterceptor(nullptr);
  line.Stop();
  std::string got = line.Transcript();
  EXPECT_EQ(code, 101);
  EXPECT_NE(got.find("Your upload NEW.ZIP could not be saved: the board's disk is full."), std::string::npos) << got;
  EXPECT_EQ(got.find("<47>"), std::string::npos) << got;
  EXPECT_EQ(Read("LISTS/FILE.2"), full_page);
  EXPECT_FALSE(Exists("UPLOAD/NEW.ZIP"));
  EXPECT_EQ(CurrentUser.Uploads, 0);
  EXPECT_EQ(Log().find("Upload of"), std::string::npos) << Log();
}

// The upload is marked while its file comes. A node ended beyond catching meanwhile
// (kill -9) leaves the mark: its next start removes the part that came, which no list
// names, and keeps a file whose list line was written before the end.
TEST_F(UploadTest, AnUploadCutOffByTheNodesEndIsRemovedAtTheNextStart) {
  auto marks = [this] {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(board.path()))
      found += entry.path().filename().string().rfind("UPLOAD", 0) == 0 && entry.path().extension() == ".RUN";
    return found;
  };
  Write("TSR.BAT", std::string("cp UPLOAD*.RUN SEEN.RUN\n") + kReceiveBatch);
  Remote(Upload, Answers("NEW.ZIP"));
  EXPECT_NE(Read("SEEN.RUN").find("UPLOAD\\NEW.ZIP"), std::string::npos) << Read("SEEN.RUN");
  EXPECT_EQ(marks(), 0);
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    const std::string name = listed ? "NEW.ZIP" : "PART.ZIP";
    if (!listed) Write("UPLOAD/PART.ZIP", "the first 36 MB of 60");
    ASSERT_TRUE(MarkUploadInProgress("UPLOAD\\" + name, name, "2"));
    SweepUnfinishedUpload();
    EXPECT_EQ(Exists("UPLOAD/" + name), listed);
    EXPECT_EQ(Log().find("Removed UPLOAD\\" + name + ": an upload cut off") != std::string::npos, !listed) << Log();
    EXPECT_EQ(marks(), 0);
  }
}

TEST_F(UploadTest, SlowCallersGetTheTextAndNoQuestion) {
  NodeConfig.MinTransferSpeed = 9600;
  EXPECT_EQ(Remote(Upload, {}), "TOO SLOW TO TRANSFER\r\n");
}

TEST_F(UploadTest, MessageUploadAsksOnlyForTheProtocolAndLeavesTheText) {
  Write("TSR.BAT", "printf 'line one\\r\\nline two\\r\\n' > \"$3\"\n");
  static bool received = false;
  std::string got = Remote(+[] { received = UploadMessage(); }, {{"<43> ", "Z\r"}});
  EXPECT_TRUE(received);
  EXPECT_NE(got.find("Pick one\r\n<43> Z\r\n\r\n<149> TS <139>\r\n"), std::string::npos) << got;
  for (const char* asked : {"<45>", "<48>", "<49>", "Filename:"}) EXPECT_EQ(got.find(asked), std::string::npos) << got;
  EXPECT_EQ(MessageUploadPath(), "UPLOAD\\MESS1.TMP");
  EXPECT_EQ(Read("UPLOAD/MESS1.TMP"), "line one\r\nline two\r\n");
  EXPECT_EQ(CurrentUser.Uploads, 0);
  EXPECT_EQ(UploadMarker, "");
  EXPECT_EQ(Read("TEXT/FILE.2"), kListTwo);
  EXPECT_NE(Log().find("Upload of MESS1.TMP completed.\r\n"), std::string::npos);
}

TEST_F(UploadTest, TheEditorsUploadBecomesTheNextMessageLines) {
  Write("TSR.BAT", "printf 'line one\\r\\nline two\\r\\n' > \"$3\"\n");
  Remote(+[] {
    ResetEntry(false);
    AppendEntryLine("typed first");
    UploadLines();
  }, {{"<43> ", "Z\r"}});
  EXPECT_EQ(Entry.LineCount, 3);
  EXPECT_EQ(MessageLines[1], "typed first");
  EXPECT_EQ(MessageLines[2], "line one");
  EXPECT_EQ(MessageLines[3], "line two");
  EXPECT_FALSE(Exists("UPLOAD/MESS1.TMP"));  // read once, then gone
  EXPECT_EQ(UploadMarker, "");
}

TEST_F(UploadTest, AnEditorsUploadStopsAtTheBuffersEndAndSaysItsLimit) {
  Write("TSR.BAT", "printf 'line one\\r\\nline two\\r\\n' > \"$3\"\n");
  std::string got = Remote(+[] {
    ResetEntry(false);
    for (int k = 1; k < kMessageLineCount; ++k) AppendEntryLine("typed");
    UploadLines();
  }, {{"<43> ", "Z\r"}});
  EXPECT_EQ(Entry.LineCount, kMessageLineCount);
  EXPECT_EQ(MessageLines[size_t(kMessageLineCount)], "line one");
  EXPECT_NE(got.find("That was line 200, the last one a message can hold.\r\n"), std::string::npos) << got;
}

TEST_F(UploadTest, AFailedMessageUploadLeavesNoTextBehindEvenAnOldOne) {
  Write("UPLOAD/MESS1.TMP", "a text from an earlier call\r\n");
  Write("TSR.BAT", "exit 1\n");
  static bool received = true;
  Remote(+[] { received = UploadMessage(); }, {{"<43> ", "Z\r"}});
  EXPECT_FALSE(received);
  EXPECT_FALSE(Exists("UPLOAD/MESS1.TMP"));
}

TEST_F(UploadTest, AtTheConsoleTheSysopNamesTheSource) {
  Write("SOURCE.ZIP", "from the sysop's disk");
  LocalSession = true;
  TypeLocally("new.zip\rLocal file\r2\rZ\rSOURCE.ZIP\r");
  Upload();
  EXPECT_EQ(Read("UPLOAD/NEW.ZIP"), "from the sysop's disk");
  EXPECT_EQ(Read("TEXT/FILE.2"), std::string(kListTwo) + "NEW.ZIP           21 01-02-90 Local file\r\n");
  EXPECT_FALSE(Exists("RECEIVED.ARGS"));
}

}  // namespace
}  // namespace zun
