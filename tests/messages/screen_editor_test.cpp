// The full-screen editor through the node's own line: who gets it, what it stores (the
// line editor's lines for the same typing), its commands, quoting, the draft, and what a
// keystroke costs on the line.
#include <string>
#include <vector>

#include "enter_fixture.h"
#include "messages/editor_screen.h"
#include "messages/enter_internal.h"
#include "shared/caller_settings.h"
#include "users/users.h"

namespace zun {
namespace {

// The terminal's answer to the size question, typed ahead with the rest.
const std::string kSize = "\x1b[24;80R";
const std::string kSave = "\x1a" "S";  // Ctrl-Z, then S at the command line

class ScreenEditorTest : public EnterTest {
 protected:
  void SetUp() override {
    EnterTest::SetUp();
    board.Write("BOARD.INI", "[editor]\nfull_screen = yes\n");
    SetTerminalType('C');
  }
  void ChooseFullScreen() {
    std::string error;
    ASSERT_TRUE(SetCallerSetting(".", UserNumber, "editor", "choice", "full", error)) << error;
  }
  std::string Choice() {
    Settings s;
    std::string error;
    if (!LoadCallerSettings(".", UserNumber, s, error)) return "?";
    const SettingsSection* editor = FindSection(s, "editor");
    const Setting* choice = editor ? FindSetting(*editor, "choice") : nullptr;
    return choice ? choice->value : "";
  }
};

TEST_F(ScreenEditorTest, AskedOnceThenTheSameTypingStoresTheLineEditorsLines) {
  const std::string text = std::string(70, 'a') + " bcdefg and a few more words\rsecond line\r";
  std::string seen = Enter("\rSubj\r\rN\r" + text + "\rS\r");
  EXPECT_TRUE(Holds(seen, "full-screen editor? (Y/N)"));
  EXPECT_EQ(Choice(), "line");
  std::vector<std::string> by_line_editor = LinesOnDisk(1);
  ASSERT_EQ(by_line_editor.size(), 3u);

  ChooseFullScreen();
  seen = Enter("\rSubj\r\r" + kSize + text + kSave);
  EXPECT_FALSE(Holds(seen, "full-screen editor? (Y/N)"));
  EXPECT_TRUE(Holds(seen, "\x1b[6n"));
  EXPECT_TRUE(Holds(seen, " To: All   Subject: Subj"));
  EXPECT_EQ(LinesOnDisk(2), by_line_editor);
  EXPECT_EQ(HeaderOnDisk(2).Subject, "Subj");
}

TEST_F(ScreenEditorTest, NotOfferedWithoutTheSettingOrWithoutAnsi) {
  struct Case {
    const char* ini;
    char terminal;
  } cases[] = {{"", 'C'}, {"[editor]\nfull_screen = no\n", 'C'}, {"[editor]\nfull_screen = maybe\n", 'C'},
               {"[editor]\nfull_screen = yes\n", 'N'}};
  int number = 0;
  for (const Case& c : cases) {
    board.Write("BOARD.INI", c.ini);
    SetTerminalType(c.terminal);
    std::string seen = Enter("\rSubj\r\rline one\r\rS\r");
    EXPECT_FALSE(Holds(seen, "full-screen")) << c.ini << c.terminal;
    EXPECT_EQ(LinesOnDisk(++number), std::vector<std::string>{"line one"}) << c.ini << c.terminal;
  }
}

TEST_F(ScreenEditorTest, KeysOfEveryFormEditTheText) {
  ChooseFullScreen();
  // Typed: "helo" ESC[D (left) "l", End by ESC OF, Enter, "world", Home by ESC[1~,
  // Delete by ESC[3~, "W", Up by ESC OA, Ctrl-Y deletes "hello", Home by ESC[H, Insert
  // toggles to overwrite (ESC[2~) and "X" replaces the "W".
  std::string keys = "helo\x1b[Dl\x1bOF\rworld\x1b[1~\x1b[3~W\x1bOA\x19\x1b[H\x1b[2~X";
  Enter("\rSubj\r\r" + kSize + keys + kSave);
  EXPECT_EQ(LinesOnDisk(1), std::vector<std::string>{"Xorld"});
}

TEST_F(ScreenEditorTest, SlashCommandsAndTheAbortQuestion) {
  ChooseFullScreen();
  // /A asks; N goes back; a Ctrl-Z T changes the subject; /S saves.
  std::string seen = Enter("\rSubj\r\r" + kSize + "text\r/A\rN" + "\x1aTNew\r" + "/s\r");
  EXPECT_TRUE(Holds(seen, "Abort this message? (Y/N)"));
  EXPECT_EQ(LinesOnDisk(1), std::vector<std::string>{"text"});
  EXPECT_EQ(HeaderOnDisk(1).Subject, "SubjNew");
  seen = Enter("\rSubj\r\r" + kSize + "gone\r/a\rY");
  EXPECT_EQ(MessagesOnDisk(), 1);
  // Saving nothing is refused with a word; the entry goes on.
  seen = Enter("\rSubj\r\r" + kSize + kSave + "x" + kSave);
  EXPECT_TRUE(Holds(seen, "There is no text to save yet."));
  EXPECT_EQ(LinesOnDisk(2), std::vector<std::string>{"x"});
}

TEST_F(ScreenEditorTest, ADraftIsOfferedAtTheNextEntryAndNeverPostedByItself) {
  ChooseFullScreen();
  CurrentHeader = MessageHeader{};
  CurrentHeader.To = "MARY ROE";
  CurrentHeader.Subject = "Plans";
  CurrentHeader.From = "JOHN DOE";
  KeepDraft({"  first, with its blanks  ", "second"});
  EXPECT_EQ(MessagesOnDisk(), 0);
  std::string seen = Enter("Y" "\r" + kSize + "\x1bOB\x1bOFmore" + kSave);
  EXPECT_TRUE(Holds(seen, "Continue the message to Mary Roe you did not finish? (Y/N)"));
  EXPECT_EQ(LinesOnDisk(1), (std::vector<std::string>{"  first, with its blanks  ", "secondmore"}));
  EXPECT_EQ(HeaderOnDisk(1).To, "MARY ROE");
  // Saved: the draft is gone, so the next entry asks nothing.
  seen = Enter("\rSubj\r\r" + kSize + "x" + kSave);
  EXPECT_FALSE(Holds(seen, "did not finish"));
  // N deletes it.
  KeepDraft({"unwanted"});
  seen = Enter("N\r\rSubj\r\r" + kSize + "y" + kSave);
  EXPECT_TRUE(Holds(seen, "The unfinished message is deleted."));
  EXPECT_EQ(LinesOnDisk(3), std::vector<std::string>{"y"});
}

TEST(ScreenPainter, AKeystrokeAndAWrapCostFewBytes) {
  EditorText text;
  EditorHeading heading{"All", "Subject", "", ""};
  ScreenPainter painter(24, 80);
  int top = 0;
  painter.Paint(BuildEditorFrame(text, heading, 24, 80, top));
  size_t keystroke = 0;
  for (char c : std::string(60, 'x')) {
    TypeCharacter(text, c);
    keystroke = std::max(keystroke, painter.Paint(BuildEditorFrame(text, heading, 24, 80, top)).size());
  }
  EXPECT_LE(keystroke, 40u);
  // Typing on, the status line waits: a key costs its echo.
  TypeCharacter(text, 'y');
  EXPECT_EQ(painter.Paint(BuildEditorFrame(text, heading, 24, 80, top), 23), "\x1b[0my");
  TypeCharacter(text, 'z');
  EXPECT_EQ(painter.Paint(BuildEditorFrame(text, heading, 24, 80, top), 23), "z");
  for (char c : std::string(" abcdefghijklm")) TypeCharacter(text, c);
  std::string wrap = painter.Paint(BuildEditorFrame(text, heading, 24, 80, top));
  EXPECT_EQ(text.Lines.size(), 2u);
  EXPECT_LE(wrap.size(), 80u);
  // Nothing changed: nothing sent.
  EXPECT_EQ(painter.Paint(BuildEditorFrame(text, heading, 24, 80, top)), "");
}

}  // namespace
}  // namespace zun
