// R at the read prompt hands message entry the current message, and the read prompt
// goes on afterwards in the same base: a second R answers the same message again, not
// the reply just written, and a message passed over unseen is never answered.
#include <string>
#include <vector>

#include "read_fixture.h"

namespace zun {
namespace {

class ReadReplyTest : public ReadTest {};

// Answers the entry dialogue from the privacy question on: public, one line, saved.
std::vector<Conversation::Step> ReplyOf(const std::string& text) {
  return {{"P61? ", "N\r"}, {"P111?", text + "\r"}, {"P111?", "\r"}, {"P65? ", "S\r"}};
}

TEST_F(ReadReplyTest, RepliesAnswerTheCurrentMessageAndReadingGoesOn) {
  MakeBase(0, "Main Board", Publics(2));
  std::vector<Conversation::Step> steps = {{Prompt(1, 2, "1[+]: "), "\r"}, {Prompt(1, 2, "2[+]: "), "R\r"}};
  for (const auto& s : ReplyOf("Thanks")) steps.push_back(s);
  steps.push_back({Prompt(1, 3, "2[+]: "), "re\r"});
  for (const auto& s : ReplyOf("Again")) steps.push_back(s);
  steps.push_back({Prompt(1, 4, "2[+]: "), "\r"});  // reading goes on at message 2
  steps.push_back({Prompt(1, 4, "3[+]: "), "Q\r"});
  std::string seen = Read(0, steps);
  EXPECT_TRUE(Holds(seen, NumberLine(2))) << seen;
  for (int32_t reply : {3, 4}) {
    SCOPED_TRACE(reply);
    MessageHeader h = HeaderOnDisk(0, reply);
    EXPECT_EQ(h.ReplyTo, 1);
    EXPECT_EQ(h.To, "MARY ROE");
    EXPECT_EQ(h.From, "JOHN DOE");
    EXPECT_EQ(h.Subject, "S1");
  }
  EXPECT_EQ(LastReadOnDisk(0), 2);
}

TEST_F(ReadReplyTest, MessagePassedOverUnseenIsNotAnswered) {
  std::vector<TestMessage> messages = Publics(2);
  messages[1].status = kStatusPrivate;
  messages[1].to = "BILL BLOGGS";
  MakeBase(0, "Main Board", messages);
  std::vector<Conversation::Step> steps = {{Prompt(1, 2, "1[+]: "), "\r"},
                                           {Prompt(1, 2, "2[+]: "), "\r"},  // 2 is passed over
                                           {Prompt(1, 2, "Quit: "), "R\r"},
                                           {"P56? ", "\r"},
                                           {"P60? ", "Hi\r"}};
  for (const auto& s : ReplyOf("To all")) steps.push_back(s);
  steps.push_back({Prompt(1, 3, "3[+]: "), "Q\r"});
  std::string seen = Read(0, steps);
  EXPECT_FALSE(Holds(seen, "S2")) << seen;  // nothing of message 2 was shown or quoted
  MessageHeader h = HeaderOnDisk(0, 3);
  EXPECT_EQ(h.ReplyTo, 0);
  EXPECT_EQ(h.To, "ALL");
  EXPECT_EQ(h.Subject, "Hi");
}

TEST_F(ReadReplyTest, NumberPastTheEndLeavesTheMessageShownBeforeItToAnswer) {
  MakeBase(0, "Main Board", Publics(2));
  std::vector<Conversation::Step> steps = {{Prompt(1, 2, "1[+]: "), "\r"},
                                           {Prompt(1, 2, "2[+]: "), "9\r"},  // nothing shown
                                           {Prompt(1, 2, "Quit: "), "R\r"}};
  for (const auto& s : ReplyOf("Thanks")) steps.push_back(s);
  steps.push_back({Prompt(1, 3, "3[+]: "), "Q\r"});
  std::string seen = Read(0, steps);
  MessageHeader h = HeaderOnDisk(0, 3);
  EXPECT_EQ(h.ReplyTo, 1) << seen;
  EXPECT_EQ(h.To, "MARY ROE");
  EXPECT_EQ(h.Subject, "S1");
  EXPECT_EQ(LastReadOnDisk(0), 2);
}

}  // namespace
}  // namespace zun
