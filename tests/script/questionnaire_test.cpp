// Questionnaires: the script played to the caller and the answer file's blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "script_fixture.h"
#include "support/small_disk.h"

namespace zun {
namespace {

const std::string kSeparator(75, '-');

class QuestionnaireTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Write("POLL.SCP", CrLfLines({"Welcome to the poll", "Your age?", ">age: not shown", "", "Your town?", ">",
                             ">third answer line", std::string(90, 'q')}));
  }
};

// Three answer lines: five lines per run. A missing answer file is made by the first.
TEST_F(QuestionnaireTest, AppendsOneBlockPerRun) {
  ASSERT_FALSE(Exists("POLL.ANS"));
  Type("42\rWarwick\r\r");
  RunQuestionnaire("POLL");
  std::string sent = Received();
  EXPECT_EQ(Read("POLL.ANS"),
            kSeparator + "\r\nJOHN DOE From: SPRINGFIELD, IL With a IBM PC\r\n42\r\nWarwick\r\n\r\n");
  // Text lines as written, each with CR LF; the text after ">" is never shown.
  EXPECT_EQ(sent.find("Welcome to the poll\r\nYour age?\r\n> 42"), 0u) << sent;
  EXPECT_NE(sent.find("\r\n\r\nYour town?\r\n> "), std::string::npos) << sent;
  EXPECT_EQ(sent.find("not shown"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("third"), std::string::npos) << sent;
  // Lines are cut to 78 characters.
  EXPECT_NE(sent.find(std::string(78, 'q') + "\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.find(std::string(79, 'q')), std::string::npos) << sent;

  UserRecord mary = ScriptCaller();
  mary.Name = "MARY JONES";
  mary.From = "CRANSTON, RI";
  mary.Computer = "AMIGA";
  CurrentUser = mary;
  Type("1\r2\r3\r");
  RunQuestionnaire("POLL");
  EXPECT_EQ(Read("POLL.ANS"),
            kSeparator + "\r\nJOHN DOE From: SPRINGFIELD, IL With a IBM PC\r\n42\r\nWarwick\r\n\r\n" + kSeparator +
                "\r\nMARY JONES From: CRANSTON, RI With a AMIGA\r\n1\r\n2\r\n3\r\n");
}

// A call that ends in the middle keeps the separator, the caller line and the answers
// given so far: the program's exit writes them.
TEST_F(QuestionnaireTest, ACallEndedInTheMiddleKeepsTheAnswersGiven) {
  ShareWithChild();
  EXPECT_EXIT(
      {
        alarm(10);  // an answer that is never echoed fails rather than hangs
        Type("42\r");
        std::thread drop([this] {
          std::string seen;
          while (seen.find("Your town?") == std::string::npos)  // the first answer was taken
            if (line.peer().WaitTransmitted(1, 20)) seen += line.peer().TakeTransmitted();
          line.DropCarrier();
        });
        drop.detach();
        RunQuestionnaire("POLL");
        std::exit(9);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read("POLL.ANS"), kSeparator + "\r\nJOHN DOE From: SPRINGFIELD, IL With a IBM PC\r\n42\r\n");
  EXPECT_NE(Log().find("Carrier Dropped"), std::string::npos) << Log();
}

// Another node writing its block holds the file: this caller's block waits for it and
// comes whole behind it, and nobody waits while answering.
TEST_F(QuestionnaireTest, TwoNodesBlocksNeverMix) {
  Write("POLL.ANS", "");
  DosFile other = DosOpen("POLL.ANS", "ab");
  RegionLock held(other, 0, 1, RegionLockKind::kWrite);
  ASSERT_TRUE(held.held());
  // The other node writes once this caller has answered everything (the script's last
  // line came): answering never waited for the lock.
  std::string seen;
  bool answered = false;
  std::thread other_node([&] {
    const std::string last_line = std::string(78, 'q') + "\r\n";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(answered = seen.find(last_line) != std::string::npos) && std::chrono::steady_clock::now() < deadline)
      if (line.peer().WaitTransmitted(1, 20)) seen += line.peer().TakeTransmitted();
    std::fputs("OTHER NODE\r\n", other);
    std::fflush(other);
    held.Release();
  });
  Type("1\r2\r3\r");
  RunQuestionnaire("POLL");
  other_node.join();
  EXPECT_TRUE(answered) << seen;
  EXPECT_EQ((seen + Received()).find("Another caller"), std::string::npos);
  EXPECT_EQ(Read("POLL.ANS"),
            "OTHER NODE\r\n" + kSeparator + "\r\nJOHN DOE From: SPRINGFIELD, IL With a IBM PC\r\n1\r\n2\r\n3\r\n");
}

// The sysop reads the answer file in a terminal: an answer that would set its clipboard
// (OSC 52), its title or clear it is kept as the text around the sequences.
TEST_F(QuestionnaireTest, AnswersAreCleanedAsCallersTextIs) {
  Type("\x1b]52;c;cm0gLXJmIH4=\x1b\\ok\r\x1b]0;owned\x1b\\\x1b[2Jtown\r\x9b" "31mred\r");
  RunQuestionnaire("POLL");
  EXPECT_EQ(Read("POLL.ANS"),
            kSeparator + "\r\nJOHN DOE From: SPRINGFIELD, IL With a IBM PC\r\nok\r\ntown\r\n31mred\r\n");
}

// A full disk: the caller hears that the answers were not kept, the file keeps exactly
// what it had, and the node ends as a write fault, for the runner to wait for room.
TEST_F(QuestionnaireTest, AnswersTheDiskRefusesAreToldAndEndTheCall) {
  SmallDisk disk(8);
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  std::ofstream("POLL.SCP", std::ios::binary) << CrLfLines({"Your age?", ">"});
  std::ofstream("POLL.ANS", std::ios::binary);
  disk.LeavePagesFree(0);
  ASSERT_EQ(chdir(board.path().c_str()), 0);  // the node's other files have room
  struct Ended {
    int code;
  };
  SetExitInterceptor([](int code) { throw Ended{code}; });
  Type("42\r");
  int code = 0;
  try {
    RunQuestionnaire("DISK\\POLL");
  } catch (const Ended& ended) {
    code = ended.code;
  }
  SetExitInterceptor(nullptr);
  EXPECT_EQ(code, 101);
  std::string sent = Received();
  EXPECT_NE(sent.find("Your answers could not be saved: the board's disk is full."), std::string::npos) << sent;
  EXPECT_EQ(Read("DISK/POLL.ANS"), "");
  EXPECT_TRUE(Exists("DISK/POLL.ANS"));
  EXPECT_NE(Log().find("Write fault: Your answers"), std::string::npos) << Log();
}

// The lines do not pass through SendText: a macro code reaches the caller as it is.
TEST_F(QuestionnaireTest, LinesAreSentUnchanged) {
  Write("RAW.SCP", CrLfLines({"Dear \x9f\x9f" "3"}));
  RunQuestionnaire("RAW");
  EXPECT_EQ(Received(), "Dear \x9f\x9f" "3\r\n");
}

TEST_F(QuestionnaireTest, MissingQuestionnaireIsLoggedAndDoesNothing) {
  RunQuestionnaire("NOSUCH");
  EXPECT_EQ(Received(), "");
  EXPECT_FALSE(Exists("NOSUCH.ANS"));
  EXPECT_NE(Log().find("Questionnaire not found: NOSUCH.SCP"), std::string::npos) << Log();
}

// SCP in a command file runs the questionnaire by name.
TEST_F(QuestionnaireTest, ScpStatementRunsIt) {
  Write("Q.SCP", CrLfLines({"Question", ">"}));
  Type("yes\r");
  std::string sent = RunScript(CrLfLines({"title", "SCP Q", "OUTL after"}));
  EXPECT_EQ(sent.find("Question\r\n> yes"), 0u) << sent;
  EXPECT_NE(sent.find("after\r\n"), std::string::npos) << sent;
  EXPECT_EQ(Count(Read("Q.ANS"), "\r\n"), 3u);
}

}  // namespace
}  // namespace zun
