#include "messages/editor_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/editor_keys.h"

namespace zun {
namespace {

EditorText Typed(const std::string& keys, int margin = 74) {
  EditorText t;
  t.Margin = margin;
  for (char c : keys) {
    if (c == '\n')
      BreakLine(t);
    else
      TypeCharacter(t, c);
  }
  return t;
}

using Lines = std::vector<std::string>;

TEST(EditorText, WrapsAsTheLineEditorDoes) {
  // The line editor's rule: a line reaching the margin ends at its last blank, the cut
  // word begins the next line; a line ending in a blank keeps it; no blank: cut.
  struct Case {
    std::string typed;
    Lines lines;
  } cases[] = {
      {"aaaa bbb cccc", {"aaaa bbb", "cccc"}},     // reaches 10 at a "c": that word moves
      {"aaaa bbbb cccc", {"aaaa bbbb ", "cccc"}},  // the 10th is a blank: kept, nothing carried
      {"aaaa bbbb  cc", {"aaaa bbbb ", " cc"}},
      {"abcdefghijklmn", {"abcdefghij", "klmn"}},
      {"one\ntwo thre four", {"one", "two thre", "four"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FinishedLines(Typed(c.typed, 10)), c.lines) << c.typed;
}

TEST(EditorText, AnInsertInsideAParagraphPushesItsWordsOn) {
  EditorText t = Typed("aaaa bbb cccc ddd eeee", 10);
  ASSERT_EQ(FinishedLines(t), (Lines{"aaaa bbb", "cccc ddd", "eeee"}));
  t.Row = 0;
  t.Col = 0;
  for (char c : std::string("xx ")) TypeCharacter(t, c);
  EXPECT_EQ(FinishedLines(t), (Lines{"xx aaaa", "bbb cccc", "ddd eeee"}));
  EXPECT_EQ(t.Row, 0);
  EXPECT_EQ(t.Col, 3);
  // A hard end stops the push: a new line is made instead of joining the next paragraph.
  EditorText h = Typed("aaaa bbbb\nzz", 10);
  h.Row = 0;
  h.Col = 4;
  TypeCharacter(h, 'a');
  TypeCharacter(h, 'a');
  EXPECT_EQ(FinishedLines(h), (Lines{"aaaaaa", "bbbb", "zz"}));
}

TEST(EditorText, EditingKeys) {
  EditorText t = Typed("first\nsecond\nthird");
  t.Row = 1;
  t.Col = 0;
  Backspace(t);  // joins with the line above
  EXPECT_EQ(FinishedLines(t), (Lines{"firstsecond", "third"}));
  EXPECT_EQ(t.Col, 5);
  DeleteForward(t);
  EXPECT_EQ(t.Lines[0], "firstecond");
  MoveEnd(t);
  DeleteForward(t);  // joins the line below
  EXPECT_EQ(FinishedLines(t), (Lines{"firstecondthird"}));
  DeleteCurrentLine(t);
  EXPECT_EQ(FinishedLines(t), Lines{});
  t = Typed("abc");
  ToggleInsert(t);
  MoveHome(t);
  TypeCharacter(t, 'X');
  EXPECT_EQ(t.Lines[0], "Xbc");
  t = Typed("ab");
  MoveHome(t);
  TypeTab(t);
  EXPECT_EQ(t.Lines[0], "        ab");
  t = Typed("one two three");
  MoveWordLeft(t);
  EXPECT_EQ(t.Col, 8);
  MoveWordLeft(t);
  EXPECT_EQ(t.Col, 4);
  MoveWordRight(t);
  EXPECT_EQ(t.Col, 8);
}

TEST(EditorText, UpAndDownKeepTheColumn) {
  EditorText t = Typed("a long first line\nab\nanother long line");
  MoveUp(t);
  EXPECT_EQ(t.Col, 2);
  MoveUp(t);
  EXPECT_EQ(t.Col, 17);
  MoveDown(t, 5);
  EXPECT_EQ(t.Row, 2);
  EXPECT_EQ(t.Col, 17);
}

TEST(EditorText, ReformatRefillsTheParagraph) {
  EditorText t = Typed("aaaa\nbb cc\ndd\n\nnext", 10);
  t.Row = 1;
  ReformatParagraph(t);
  EXPECT_EQ(FinishedLines(t), (Lines{"aaaa bb", "cc dd", "", "next"}));
  EXPECT_EQ(t.Row, 1);
  EXPECT_EQ(t.Col, 5);
}

TEST(EditorText, LimitsRefuseWithoutChangingAnything) {
  EditorText t;
  t.TypedLimit = 2;
  BreakLine(t);
  EXPECT_FALSE(BreakLine(t));
  EXPECT_EQ(t.Lines.size(), 2u);
  t = Typed("aaaa bbbb", 10);
  t.TypedLimit = 1;
  EXPECT_FALSE(TypeCharacter(t, 'c'));  // would wrap onto a second line
  EXPECT_EQ(FinishedLines(t), (Lines{"aaaa bbbb"}));
  t.LineLimit = 3;
  EXPECT_FALSE(InsertLines(t, {"q1", "q2", "q3"}));
  EXPECT_TRUE(InsertLines(t, {"q1"}));
}

TEST(EditorText, QuotedLinesGoWhereTheCursorIs) {
  EditorText t = Typed("text");
  ASSERT_TRUE(InsertLines(t, {"AB| one", "AB| two"}));
  EXPECT_EQ(t.Lines, (Lines{"text", "AB| one", "AB| two", ""}));
  EXPECT_EQ(t.Row, 3);
  MoveUp(t, 3);
  MoveHome(t);
  ASSERT_TRUE(InsertLines(t, {"AB| zero"}));
  EXPECT_EQ(FinishedLines(t), (Lines{"AB| zero", "text", "AB| one", "AB| two"}));
}

std::vector<EditorKeyEvent> Decode(const std::string& bytes, int64_t gap_ms = 0) {
  EditorKeyDecoder d;
  std::vector<EditorKeyEvent> keys;
  int64_t now = 1000;
  for (char c : bytes) {
    d.Feed(uint8_t(c), now, keys);
    now += gap_ms;
  }
  d.Timeout(now + kLoneEscapeMs, keys);
  return keys;
}

TEST(EditorKeys, TheFormsOfEachKey) {
  struct Case {
    const char* bytes;
    EditKey key;
  } cases[] = {
      {"\x1b[A", EditKey::kUp},        {"\x1bOA", EditKey::kUp},         {"\x1b[B", EditKey::kDown},
      {"\x1bOB", EditKey::kDown},      {"\x1b[C", EditKey::kRight},      {"\x1bOC", EditKey::kRight},
      {"\x1b[D", EditKey::kLeft},      {"\x1bOD", EditKey::kLeft},       {"\x1b[H", EditKey::kHome},
      {"\x1bOH", EditKey::kHome},      {"\x1b[1~", EditKey::kHome},      {"\x1b[7~", EditKey::kHome},
      {"\x1b[F", EditKey::kEnd},       {"\x1bOF", EditKey::kEnd},        {"\x1b[4~", EditKey::kEnd},
      {"\x1b[8~", EditKey::kEnd},      {"\x1b[K", EditKey::kEnd},        {"\x1b[5~", EditKey::kPageUp},
      {"\x1b[V", EditKey::kPageUp},    {"\x1b[6~", EditKey::kPageDown},  {"\x1b[U", EditKey::kPageDown},
      {"\x1b[2~", EditKey::kInsert},   {"\x1b[@", EditKey::kInsert},     {"\x1b[3~", EditKey::kDelete},
      {"\x1b[1;5C", EditKey::kWordRight}, {"\x1b[1;5D", EditKey::kWordLeft}, {"\x1bOP", EditKey::kHelp},
      {"\r", EditKey::kEnter},         {"\r\n", EditKey::kEnter},        {"\n", EditKey::kEnter},
      {"\b", EditKey::kBackspace},     {"\x7f", EditKey::kBackspace},    {"\t", EditKey::kTab},
      {"\x19", EditKey::kDeleteLine},  {"\x1a", EditKey::kCommands},     {"\x1b", EditKey::kCommands},
      {"\x02", EditKey::kReformat},    {"\x0f", EditKey::kQuote},        {"\x16", EditKey::kInsert},
  };
  for (const Case& c : cases) {
    std::vector<EditorKeyEvent> keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.bytes + 1;
    EXPECT_EQ(keys[0].key, c.key) << c.bytes + 1;
  }
  // CR NUL and CR LF are one Enter; a sequence split across reads is still one key.
  EXPECT_EQ(Decode(std::string("a\r\0b", 4)).size(), 3u);
  EXPECT_EQ(Decode("\x1b[A", 100).size(), 1u);
}

TEST(EditorKeys, ALoneEscapeIsToldApartByTime) {
  // ESC then "A" within the wait is Alt-A, dropped whole; after it, the menu and a letter.
  EXPECT_TRUE(Decode("\x1b" "A").empty());
  std::vector<EditorKeyEvent> late = Decode("\x1b" "A", kLoneEscapeMs + 10);
  ASSERT_EQ(late.size(), 2u);
  EXPECT_EQ(late[0].key, EditKey::kCommands);
  EXPECT_EQ(late[1].key, EditKey::kCharacter);
  EditorKeyDecoder d;
  std::vector<EditorKeyEvent> keys;
  d.Feed(27, 0, keys);
  d.Timeout(kLoneEscapeMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.Pending());
  d.Timeout(kLoneEscapeMs, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, EditKey::kCommands);
  // Unknown sequences and control bytes never become text.
  EXPECT_TRUE(Decode("\x1b[99~\x11\x13").empty());
}

}  // namespace
}  // namespace zun
