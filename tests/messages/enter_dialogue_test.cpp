// Menu code 10's header dialogue: the addressee with the Users.Idx search and the SYSOP
// alias, the author in normal and anonymous bases, the privacy question with the
// private-only bases of the command tail, and the message as it lands on disk.
#include <unistd.h>

#include <string>
#include <vector>

#include "enter_fixture.h"
#include "support/small_disk.h"

namespace zun {
namespace {

TEST_F(EnterTest, SavedMessageBytesAndTranscript) {
  std::string seen = Enter("\rGreetings\rY\rHello there\rSecond line\r\rS\r");
  std::string date = DateStr();

  EXPECT_TRUE(InOrder(seen, {"\r\nP53?\r\n", "P54? " + date + "\r\n", "P55? ", "P56? ",
                             "P59? John Doe\r\n", "P60? ", "\r\nP61? ", "\r\nP108?P62?\r\nP109?P63?\r\n",
                             "P110?  1: P111?", "P110?  2: P111?", "P110?  3: P111?", "\r\nP65? ",
                             "Saving...", "\rSaved. Main Board: #1        \r\n"}));
  // To left empty is ALL, and a message to ALL is public whatever the answer.
  std::string mes = board.Read("M0.MES");
  std::string txt = board.Read("M0.TXT");
  ASSERT_EQ(mes.size(), kMessageHeaderSize);
  ASSERT_EQ(txt.size(), 2 * kLineRecordSize);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(mes.data());
  EXPECT_EQ(GetI32(h + 0), 1);
  EXPECT_EQ(mes.substr(4, 4), std::string("\x03" "ALL"));
  EXPECT_EQ(mes.substr(45, 9), std::string("\x08" "JOHN DOE"));
  EXPECT_EQ(mes.substr(86, 10), std::string("\x09" "Greetings"));
  EXPECT_EQ(h[127], kStatusPublic);
  EXPECT_EQ(h[128], 0);
  EXPECT_EQ(mes.substr(129, 9), "\x08" + date);
  EXPECT_EQ(h[138], 8);
  EXPECT_EQ(mes[138 + 3], ':');
  EXPECT_EQ(GetI32(h + 147), 0);  // ReplyTo
  EXPECT_EQ(GetI16(h + 151), 1);  // SenderRecord: the caller's UserNumber
  EXPECT_EQ(GetI32(h + 153), 0);  // TextStart
  EXPECT_EQ(GetI32(h + 157), 2);  // TextEnd
  EXPECT_EQ(txt.substr(0, 12), std::string("\x0b" "Hello there"));
  EXPECT_EQ(txt.substr(kLineRecordSize, 12), std::string("\x0b" "Second line"));

  EXPECT_TRUE(Holds(Log(), "Message sent in base Main Board, #1, 2 Lines."));
  // The only new message is the caller's own: it counts as read.
  EXPECT_EQ(LastReadOnDisk(), 1);
}

// A multi-node board whose drive D: is full: the status file keeps its old record, and
// the save still goes on to the base (the node once died there, after "Saving...").
TEST_F(EnterTest, AStatusFileTheDiskRefusesDoesNotStopTheSave) {
  SmallDisk disk(4, "D");
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  disk.LeavePagesFree(0);
  ASSERT_EQ(chdir(board.path().c_str()), 0);
  board.MapDrive('D', "D");
  std::string tail = CommandTail;
  CommandTail = "1 /MU ";
  std::string seen = Enter("\rFull\rY\rStill saved\r\rS\r");
  CommandTail = tail;
  EXPECT_NE(seen.find("\rSaved. Main Board: #1"), std::string::npos) << seen;
  EXPECT_EQ(LinesOnDisk(1), (std::vector<std::string>{"Still saved"}));
}

// What other callers will read keeps its colours and loses every other control.
TEST_F(EnterTest, SubjectAndLinesAreStoredWithoutControlSequences) {
  Enter("\rHi\x1b]0;owned\x1b\\ there\rY\r\x1b[1;31mred\x1b[0m\ra\x1b[2Jb\x9b" "c\x01\r\rS\r");
  MessageHeader h = HeaderOnDisk(1);
  EXPECT_EQ(h.Subject, "Hi there");
  EXPECT_EQ(LinesOnDisk(1), (std::vector<std::string>{"\x1b[1;31mred\x1b[0m", "abc"}));
}

TEST_F(EnterTest, LastReadAdvancesOnlyOverTheCallersOwnNewMessage) {
  Enter("\rOne\r\rx\r\rS\r");
  Enter("\rTwo\r\rx\r\rS\r");
  EXPECT_EQ(LastReadOnDisk(), 2);
  // Another caller's message is unread: the caller's next one leaves the pointer.
  board.Write("M0.LMR", std::string(10 * kLastReadSize, '\0'));
  Enter("\rThree\r\rx\r\rS\r");
  EXPECT_EQ(LastReadOnDisk(), 0);
  EXPECT_EQ(MessagesOnDisk(), 3);
}

TEST_F(EnterTest, AddresseeSearch) {
  NodeConfig.SysopAlias = 1;
  struct Case {
    const char* typed;     // the addressee dialogue
    const char* to;        // To as saved
    std::vector<std::string> asked;  // in order
    const char* not_asked;
  } cases[] = {
      // A part of names: each line holding it is offered; N goes on searching.
      {"ma\rn\ry\r", "MARK SMITH", {"Found Mary Roe. Ok (Y/N)? ", "Found Mark Smith. Ok (Y/N)? "}, "P57?"},
      // The whole name is taken at once, without a question.
      {"mark smith\r", "MARK SMITH", {"P59?"}, "Found"},
      {"bill bloggs\r", "BILL BLOGGS", {"P59?"}, "Found"},
      // Nobody: N asks again; anything else keeps the name as typed.
      {"ma\rn\rn\rn\rnobody\ry\r", "NOBODY",
       {"Found Mary Roe", "Found Mark Smith", "P57? MA P58? ", "P56? ", "P57? NOBODY P58? "}, "Found Nobody"},
      {"all\r", "ALL", {"P59?"}, "Found"},
      // SYSOP goes to the sysop's name when the alias is on.
      {"sysop\r", "SAM SYSOP", {"P59?"}, "Found"},
  };
  int32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string seen = Enter(std::string(c.typed) + "Subj\r\rtext\r\rS\r");
    ++number;
    EXPECT_TRUE(InOrder(seen, c.asked));
    EXPECT_FALSE(Holds(seen, c.not_asked)) << seen;
    EXPECT_EQ(HeaderOnDisk(number).To, c.to);
  }
  NodeConfig.SysopAlias = 0;
  Enter("sysop\rSubj\r\rtext\r\rS\r");
  EXPECT_EQ(HeaderOnDisk(++number).To, "SYSOP");
}

TEST_F(EnterTest, AuthorInNormalAndAnonymousBases) {
  std::string seen = Enter("\rSubj\r\rtext\r\rS\r");
  EXPECT_TRUE(Holds(seen, "P59? John Doe\r\n"));
  EXPECT_EQ(HeaderOnDisk(1).From, "JOHN DOE");
  AnonymousBase = true;
  seen = Enter("\rSubj\r\rtext\r\rS\r");
  EXPECT_TRUE(Holds(seen, "P59? Anonymous\r\n"));
  EXPECT_FALSE(Holds(seen, "John Doe"));
  EXPECT_EQ(HeaderOnDisk(2).From, "ANONYMOUS");
}

TEST_F(EnterTest, EmptySubjectAndAbortSaveNothing) {
  std::string seen = Enter("mary roe\r\r");
  EXPECT_FALSE(Holds(seen, "P61?"));
  EXPECT_FALSE(Holds(Log(), "aborted"));
  seen = Enter("mary roe\rSubj\rn\rtext\r\rA\r");
  EXPECT_FALSE(Holds(seen, "Saving"));
  EXPECT_TRUE(Holds(Log(), "Message entry aborted"));
  EXPECT_EQ(MessagesOnDisk(), 0);
  EXPECT_EQ(LastReadOnDisk(), 0);
}

TEST_F(EnterTest, PrivacyAnswer) {
  Enter("mary roe\rSubj\ryes\rtext\r\rS\r");
  Enter("mary roe\rSubj\rn\rtext\r\rS\r");
  EXPECT_EQ(HeaderOnDisk(1).Status, kStatusPrivate);
  EXPECT_EQ(HeaderOnDisk(2).Status, kStatusPublic);
}

class PrivateOnlyTest : public EnterTest {
 protected:
  std::vector<std::string> NodeParameters() const override { return {"2", "/E12"}; }
};

TEST_F(PrivateOnlyTest, TailMakesBasesPrivateOnly) {
  MakeBase(12, "Twelves");
  MakeBase(2, "Twos");
  // /E12 names base 12, and base 1 as well: its text holds "/E1".
  for (int32_t base : {1, 12}) {
    SCOPED_TRACE(base);
    UseBase(base);
    // Below SysopLevel: private without asking, and ALL is refused.
    std::string seen = Enter("\rSubj\r" "mary roe\rSubj\rtext\r\rS\r");
    EXPECT_TRUE(InOrder(seen, {"P56? ", "\r\nP61? Yes\r\n",
                               "Messages to ALL may not be sent in this private-only base.\r\n",
                               "P56? ", "\r\nP61? Yes\r\n", "Saved."}));
    ASSERT_EQ(MessagesOnDisk(base), 1);
    EXPECT_EQ(HeaderOnDisk(1, base).To, "MARY ROE");
    EXPECT_EQ(HeaderOnDisk(1, base).Status, kStatusPrivate);
  }
  // The sysop is asked, and may write to ALL in public.
  CurrentUser.SecLevel = 100;
  UseBase(1);
  std::string seen = Enter("\rSubj\ry\rtext\r\rS\r");
  EXPECT_TRUE(InOrder(seen, {"\r\nSysop Public Privs Engaged\r\nP61? ", "Saved."}));
  EXPECT_EQ(HeaderOnDisk(2, 1).Status, kStatusPublic);
  EXPECT_EQ(HeaderOnDisk(2, 1).To, "ALL");
  // Base 2 is no private-only base.
  CurrentUser.SecLevel = 20;
  UseBase(2);
  seen = Enter("\rSubj\ry\rtext\r\rS\r");
  EXPECT_FALSE(Holds(seen, "Yes\r\n"));
  EXPECT_FALSE(Holds(seen, "Sysop Public"));
  EXPECT_EQ(HeaderOnDisk(1, 2).Status, kStatusPublic);
}

}  // namespace
}  // namespace zun
