// The sysop's chat functions: Alt-R records the chat lines into a file framed by the
// record's exact lines, Alt-T shows a file to both sides; the names are typed at the
// console alone.
#include <regex>
#include <string>
#include <thread>

#include "caller/wait_until.h"
#include "chat_fixture.h"

namespace zun {
namespace {

// Times in a record as HH:MM:SS, so a record can be compared whole.
std::string WithoutTimes(const std::string& text) {
  return std::regex_replace(text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
}

std::string RecordStart() {
  std::string dashes(78, '-');
  return "\r\n" + dashes + "\r\nZUN Chat Record\r\nChatting with JOHN DOE on 01-02-90 at HH:MM:SS.\r\n" + dashes +
         "\r\n\r\n";
}
std::string RecordEnd(const std::string& closing) {
  std::string dashes(77, '-');
  return "\r\n" + dashes + "\r\n" + closing + "\r\n" + dashes + "\r\n";
}

class ChatFunctionsTest : public ChatTest {
 protected:
  void PressAltR() { PressExtended(kScanAltR); }
  void PressAltT() { PressExtended(kScanAltT); }
};

TEST_F(ChatFunctionsTest, RecordingWritesEachFinishedLineBetweenTheRecordsExactLines) {
  // The answer's first 13 characters name the file.
  PressAltR();
  PressKeys("CHATRECORD.TXT\r");
  PressKeys("hello thee\bre\r");
  PressAltR();  // off: the notice waits for a key, which the chat then takes
  PressKeys("not kept\r");
  PressAltR();
  PressKeys("CHATRECORD.TXT\r");
  // A wrapped line is recorded up to its last blank, a line without one as it broke.
  PressKeys(std::string(70, 'a') + " bcdefghij\r" + std::string(81, 'x') + "\r");
  PressEsc();
  SysopChat();

  EXPECT_FALSE(Exists("CHATRECORD.TXT"));
  EXPECT_EQ(WithoutTimes(Read("CHATRECORD.TX")),
            RecordStart() + "hello there\r\n" + RecordEnd("Record off at HH:MM:SS on 01-02-90.") + RecordStart() +
                std::string(70, 'a') + " \r\nbcdefghij\r\n" + std::string(79, 'x') + "\r\nxx\r\n" + RecordEnd("Chat mode disengaged at HH:MM:SS on 01-02-90."));
  std::string screen = Screen();
  EXPECT_NE(screen.find("<144>SYSOP: Filename to hold chat? CHATRECORD.TXT\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("<144>SYSOP: Recording..."), std::string::npos) << screen;
  // The local cursor went back to column 1: the next text wrote over the notice.
  EXPECT_NE(screen.find("\n<142>not keptecord mode disengaged.\n"), std::string::npos) << screen;
}

TEST_F(ChatFunctionsTest, ALineBothSidesTypedIsRecordedOnceAndTheCallerCannotTypeTheName) {
  ConnectCaller();
  // Pass by pass: the caller's Q goes on the line before Alt-R empties it; the file
  // name comes from the console alone while the caller's bytes wait; then caller and
  // sysop alternate until the caller's Enter ends the line.
  line.Type("Q.TXT\r");
  PressAltR();
  PressKeys("S.TXT\r");
  PressKeys("ab");
  std::thread esc([] {
    WaitUntil([] { return !ComCharReady(); }, 2000);
    PressEsc();
  });
  SysopChat();
  esc.join();
  EXPECT_FALSE(Exists("Q.TXT"));
  EXPECT_EQ(WithoutTimes(Read("S.TXT")),
            RecordStart() + ".aTbXT\r\n" + RecordEnd("Chat mode disengaged at HH:MM:SS on 01-02-90."));
  std::string sent = line.Received();
  EXPECT_NE(sent.find("<144>SYSOP: Filename to hold chat? S.TXT\r\n\r\n<144>SYSOP: Recording...\r\n"),
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find("<143>.<142>a<143>T<142>b<143>XT\r\n"), std::string::npos) << sent;
}

TEST_F(ChatFunctionsTest, NoRecordWithoutANameOrWhenTheFileCannotBeMade) {
  struct Case {
    std::string answer, notice;
  } cases[] = {
      {"", "<144>SYSOP: Record Aborted"},
      {"NODIR\\X.TXT", "<144>SYSOP: Cannot open NODIR\\X.TXT for the record."},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE("answer [" + c.answer + "]");
    PressAltR();
    PressKeys(c.answer + "\r");
    PressKeys("go on\r");
    PressEsc();
    SysopChat();
    std::string sent = line.Received();
    EXPECT_NE(sent.find("? " + c.answer + "\r\n\r\n" + c.notice), std::string::npos) << sent;
    // The chat went on: the sysop's text after the notice, with its colour prompt.
    EXPECT_NE(sent.find("<142>go on\r\n"), std::string::npos) << sent;
  }
  EXPECT_FALSE(Exists("NODIR"));
}

TEST_F(ChatFunctionsTest, AltTShowsTheNamedFileToBothSides) {
  Write("SHOW.TXT", "first line\r\nsecond line\r\n\x1a");
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"show.txt", "first line\r\nsecond line\r\n"},
      {"MISSING.TXT", "<144>SYSOP: File not found.\r\n"},
      {"", "<144>SYSOP: Display aborted.\r\n"},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE("name [" + c.name + "]");
    PressKeys("hi");
    PressAltT();
    PressKeys(c.name + "\r");
    PressKeys("ok");
    PressEsc();
    SysopChat();
    // After the function the sysop's text gets its colour prompt again.
    EXPECT_EQ(line.Received(),
              "\r\n\r\n<144>*** Sysop CHAT now active -- Please proceed. ***\r\n\r\n<142>hi" +
                  std::string("\r\n\r\n<144>SYSOP: Display which file? ") + c.name + "\r\n\r\n" + c.shown +
                  "<142>ok\r\n\r\n\r\n\n<144>*** Sysop Chat Disengaged ***\r\n\r\n");
  }
}

}  // namespace
}  // namespace zun
