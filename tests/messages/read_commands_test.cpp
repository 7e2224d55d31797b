// The read prompt's K and E, and the messages a caller may not read: killed ones and
// other callers' private ones, passed over silently and announced only when asked for
// by number.
#include <string>
#include <vector>

#include "read_fixture.h"

namespace zun {
namespace {

// Drives the read prompt through scripted sessions and checks both the exact bytes the caller
// received and the header left on disk. Each test builds base 0 afresh with MakeBase, so reading
// starts at message 1, and then passes Read a list of prompts to wait for and answers to type. A
// prompt that never arrives fails the test, so the script itself checks the default offered after
// each answer.
class ReadCommandsTest : public ReadTest {};

// The fixture sets the sysop level to 100, so level 99 in the last case is the highest that still
// counts as an ordinary caller.
TEST_F(ReadCommandsTest, KillIsForTheAddresseeTheAuthorAndTheSysop) {
  struct Case {
    const char* who;
    int16_t level;
    const char* to;
    const char* from;
    bool may;
  } cases[] = {
      {"addressee", 20, "JOHN DOE", "MARY ROE", true},
      {"author", 20, "ALL", "JOHN DOE", true},
      {"sysop", 100, "ALL", "MARY ROE", true},
      {"other", 99, "BILL BLOGGS", "MARY ROE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    TestMessage m;
    m.to = c.to;
    m.from = c.from;
    MakeBase(0, "Main Board", {m});
    CurrentUser.SecLevel = c.level;
    // Message 1 is the whole base, so once it has been read the default is Quit, while K still
    // acts on message 1.
    std::string quit = Prompt(1, 1, "Quit: ");
    std::vector<Conversation::Step> steps = {{Prompt(1, 1, "1[+]: "), "\r"}, {quit, "k\r"}};
    // The confirmation is scripted only where it is expected; a refused K would leave this step
    // waiting until it timed out.
    if (c.may) steps.push_back({"P123? 1P124? ", "y\r"});
    steps.push_back({quit, "Q\r"});
    std::string seen = Read(0, steps);
    EXPECT_EQ(HeaderOnDisk(0, 1).Status, c.may ? kStatusKilled : kStatusPublic);
    if (c.may)
      EXPECT_TRUE(Holds(seen, "k\r\nP123? 1P124? y\r\n\r\n" + quit)) << seen;
    else
      EXPECT_TRUE(Holds(seen, "k\r\n" + quit)) << seen;  // nothing visible
  }
}

// Messages are appended in order, so m[k] becomes message k + 1; 1 and 4 keep the defaults, public
// and to ALL.
std::vector<TestMessage> MixedBase() {
  std::vector<TestMessage> m(5);
  m[1].status = kStatusKilled;                          // 2
  m[2].status = kStatusPrivate, m[2].to = "BILL BLOGGS";  // 3: private to others
  m[4].status = 3, m[4].to = "JOHN DOE";                // 5: private to the caller
  return m;
}

TEST_F(ReadCommandsTest, UnreadableMessagesArePassedOverAndNamedOnlyWhenAskedFor) {
  MakeBase(0, "Main Board", MixedBase());
  // Enter at the second prompt passes over 2 and 3 and shows 4. Typing 2 or 3 gives the reason,
  // then reading goes on forward to 4 again, which makes 5 the default.
  std::string seen = Read(0, {{Prompt(1, 5, "1[+]: "), "\r"},
                              {Prompt(1, 5, "2[+]: "), "\r"},
                              {Prompt(1, 5, "5[+]: "), "\r"},
                              {Prompt(1, 5, "Quit: "), "2\r"},
                              {Prompt(1, 5, "5[+]: "), "3\r"},
                              {Prompt(1, 5, "5[+]: "), "Q\r"}});
  // Joining a prompt or notice to the next header in one string proves that nothing was sent
  // between them about the messages skipped.
  EXPECT_TRUE(AllFound(InOrder(seen, {NumberLine(1), Prompt(1, 5, "2[+]: ") + "\r\n\r\n" + NumberLine(4),
                                      NumberLine(5), "2\r\nThat message has been killed.\r\n\r\n\r\n" + NumberLine(4),
                                      "3\r\nThat message is private.\r\n\r\n" + NumberLine(4)})))
      << seen;
  EXPECT_FALSE(Holds(seen, NumberLine(2)));
  EXPECT_FALSE(Holds(seen, NumberLine(3)));
}

TEST_F(ReadCommandsTest, TheSysopReadsOtherCallersPrivateMessages) {
  MakeBase(0, "Main Board", MixedBase());
  CurrentUser.SecLevel = 100;
  std::string seen = Read(0, {{Prompt(1, 5, "1[+]: "), "3\r"}, {Prompt(1, 5, "4[+]: "), "Q\r"}});
  // The addressee is stored in capitals but shown in mixed case.
  EXPECT_TRUE(Holds(seen, NumberLine(3) + "P126? Bill Bloggs")) << seen;
}

// The letters choose the fields and one text goes to all of them: TS with "both" stores BOTH as
// addressee and "both" as subject.
TEST_F(ReadCommandsTest, HeaderEditChangesTheFieldsTypedUnderTheRuler) {
  struct Case {
    const char* fields;
    const char* text;
    const char* to;
    const char* subject;
    uint8_t status;
  } cases[] = {
      {"s", "New subject", "ALL", "New subject", kStatusPublic},
      {"T", "bill bloggs", "BILL BLOGGS", "Hello", kStatusPublic},
      {"p", "Y", "ALL", "Hello", kStatusPrivate},
      {"TS", "both", "BOTH", "both", kStatusPublic},
      // Control sequences go; the upper-cased colour code of the addressee would be
      // another sequence (ESC [ 1 M deletes a line), so it goes too.
      {"TS", "\x1b[1mhi\x1b[2J", "HI", "\x1b[1mhi", kStatusPublic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TestMessage m;
    // The caller is made the author, since E is refused on another caller's message to ALL.
    m.from = "JOHN DOE";
    MakeBase(0, "Main Board", {m});
    std::string quit = Prompt(1, 1, "Quit: ");
    std::string seen = Read(0, {{Prompt(1, 1, "1[+]: "), "\r"},
                                {quit, "e\r"},
                                {"P70? ", std::string(c.fields) + "\r"},
                                {"Enter new information: ", std::string(c.text) + "\r"},
                                {quit, "Q\r"}});
    // Padded to the width of the question, so the dashes stand over the text being typed.
    const std::string ruler = "                      (" + std::string(40, '-') + ")";
    // The echo holds the text as typed, escape sequences included; they are filtered only in what
    // is stored.
    EXPECT_TRUE(Holds(seen, "\r\n\r\n" + ruler + "\r\nEnter new information: " + c.text + "\r\nP71?\r\n\r\n" + quit))
        << seen;
    MessageHeader h = HeaderOnDisk(0, 1);
    EXPECT_EQ(h.To, c.to);
    EXPECT_EQ(h.Subject, c.subject);
    EXPECT_EQ(h.Status, c.status);
  }
}

TEST_F(ReadCommandsTest, HeaderEditRefusedMovesOnAndOtherAnswersAreReadPromptAnswers) {
  std::vector<TestMessage> messages = Publics(3);
  messages[1].from = "JOHN DOE";
  MakeBase(0, "Main Board", messages);
  // The refused E shows message 2 at once. At P70? the answer 1 names no field, so it is taken as
  // a message number and message 1 is shown again.
  std::string seen = Read(0, {{Prompt(1, 3, "1[+]: "), "\r"},
                              {Prompt(1, 3, "2[+]: "), "E\r"},  // message 1 is Mary's
                              {Prompt(1, 3, "3[+]: "), "E\r"},  // message 2 is the caller's
                              {"P70? ", "1\r"},
                              {Prompt(1, 3, "2[+]: "), "Q\r"}});
  EXPECT_TRUE(AllFound(InOrder(seen, {"E\r\nP69?\r\n\r\n" + NumberLine(2), "E\r\nP70? 1\r\n\r\n" + NumberLine(1)})))
      << seen;
  // Neither the refusal nor the abandoned edit may alter a stored header.
  EXPECT_EQ(HeaderOnDisk(0, 1).From, "MARY ROE");
  EXPECT_EQ(HeaderOnDisk(0, 2).Subject, "S2");
}

}  // namespace
}  // namespace zun
