#include "shared/board_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

#include "harness/temp_dir.h"
#include "shared/board_identity.h"
#include "shared/caller_settings.h"
#include "shared/editor_settings.h"
#include "shared/settings_file.h"

namespace zun {
namespace {

TEST(BoardSettings, SectionsKeysAndCommentsAreRead) {
  Settings s;
  std::string error;
  ASSERT_TRUE(ParseSettings("top = 1\n# comment\n; another\n\n[board]\n  name =  Night Owl's  \r\n"
                            "[Uplink   Hub]\nAddress = 21:1/100\nempty =\n",
                            "BOARD.INI", s, error))
      << error;
  const SettingsSection* unnamed = FindSection(s, "");
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(FindSetting(*unnamed, "TOP")->value, "1");
  EXPECT_EQ(FindSetting(*FindSection(s, "BOARD"), "name")->value, "Night Owl's");
  auto uplinks = SectionsOfKind(s, "uplink");
  ASSERT_EQ(uplinks.size(), 1u);
  EXPECT_EQ(SectionArgument(*uplinks[0]), "Hub");
  EXPECT_EQ(FindSetting(*uplinks[0], "address")->line, 8);
  EXPECT_EQ(FindSetting(*uplinks[0], "empty")->value, "");
  EXPECT_EQ(FindSection(s, "uplink hub"), uplinks[0]);
}

TEST(BoardSettings, BadLinesAreRefusedNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[board]\njust words\n", "BOARD.INI line 2: expected \"key = value\", a [section] or a # comment"},
      {"[board\n", "BOARD.INI line 1: a section line is a name between [ and ]"},
      {"[]\n", "BOARD.INI line 1: a section line is a name between [ and ]"},
      {"[a]\n[A]\n", "BOARD.INI line 2: section [A] appears twice"},
      {"[a]\nk=1\nK = 2\n", "BOARD.INI line 3: \"K\" appears twice in this section"},
      {"= value\n", "BOARD.INI line 1: expected \"key = value\", a [section] or a # comment"},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(ParseSettings(c.text, "BOARD.INI", s, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(BoardSettings, CheckedValues) {
  Settings s;
  std::string error;
  ASSERT_TRUE(ParseSettings("[x]\na = 5\nb = -3\nc = 5x\nd = 99999999999999999999\ne = On\nf = maybe\n", "B.INI", s,
                            error));
  const SettingsSection& x = *FindSection(s, "x");
  long n = 0;
  EXPECT_TRUE(SettingNumber(s, *FindSetting(x, "a"), 1, 10, n, error));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(SettingNumber(s, *FindSetting(x, "b"), 0, 10, n, error));
  EXPECT_EQ(error, "B.INI line 3: b must be a whole number from 0 to 10, not \"-3\"");
  EXPECT_FALSE(SettingNumber(s, *FindSetting(x, "c"), 0, 10, n, error));
  EXPECT_FALSE(SettingNumber(s, *FindSetting(x, "d"), 0, 10, n, error));
  bool yes = false;
  EXPECT_TRUE(SettingYesNo(s, *FindSetting(x, "e"), yes, error));
  EXPECT_TRUE(yes);
  EXPECT_FALSE(SettingYesNo(s, *FindSetting(x, "f"), yes, error));
  EXPECT_EQ(error, "B.INI line 7: f must be yes or no, not \"maybe\"");
}

TEST(BoardSettings, SettingAKeyKeepsTheRestOfTheText) {
  const std::string text = "# my board\n[board]\nname = A\n\n# networks\n[ftn]\norigin = x\n";
  EXPECT_EQ(SetSettingInText(text, "BOARD", "NAME", "B"),
            "# my board\n[board]\nNAME = B\n\n# networks\n[ftn]\norigin = x\n");
  EXPECT_EQ(SetSettingInText(text, "board", "bbs_id", "OWL"),
            "# my board\n[board]\nname = A\nbbs_id = OWL\n\n# networks\n[ftn]\norigin = x\n");
  EXPECT_EQ(SetSettingInText(text, "qwk", "limit", "9"), text + "\n[qwk]\nlimit = 9\n");
  EXPECT_EQ(SetSettingInText("", "qwk", "limit", "9"), "[qwk]\nlimit = 9\n");
  EXPECT_EQ(RemoveSettingFromText(text, "ftn", "origin"), "# my board\n[board]\nname = A\n\n# networks\n[ftn]\n");
  EXPECT_EQ(RemoveSettingFromText(text, "ftn", "nothing"), text);
  EXPECT_EQ(RemoveSectionFromText(text, "board"), "# my board\n[ftn]\norigin = x\n");
}

TEST(BoardSettings, BoardIdentity) {
  struct Case {
    const char* text;
    bool ok;
    const char* id;
  } cases[] = {
      {"", true, "ZUN"},
      {"[board]\nbbs_id = owl\nname = Night Owl\n", true, "OWL"},
      {"[board]\nbbs_id = NINECHARS\n", false, ""},
      {"[board]\nbbs_id = A.B\n", false, ""},
      {"[board]\ncolour = red\n", false, ""},
  };
  for (const Case& c : cases) {
    Settings s;
    BoardIdentity id;
    std::string error;
    ASSERT_TRUE(ParseSettings(c.text, "BOARD.INI", s, error));
    EXPECT_EQ(ReadBoardIdentity(s, id, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(id.bbs_id, c.id);
    }
  }
}

TEST(BoardSettings, EditorSection) {
  struct Case {
    const char* text;
    bool ok;
    bool offered;
  } cases[] = {
      {"", true, false},  // a board made before the editor keeps the line editor alone
      {"[editor]\nfull_screen = yes\n", true, true},
      {"[editor]\nfull_screen = off\n", true, false},
      {"[editor]\nfull_screen = maybe\n", false, false},
      {"[editor]\nwidth = 80\n", false, false},
  };
  for (const Case& c : cases) {
    Settings s;
    EditorSettings editor;
    std::string error;
    ASSERT_TRUE(ParseSettings(c.text, "BOARD.INI", s, error));
    EXPECT_EQ(ReadEditorSettings(s, editor, error), c.ok) << c.text;
    EXPECT_EQ(editor.full_screen, c.offered) << c.text;
  }
}

TEST(CallerSettings, AreOwnerOnlyAndGoWithTheCaller) {
  namespace fs = std::filesystem;
  TemporaryDir made("zun_caller_settings");
  ASSERT_FALSE(made.path().empty());
  fs::path dir = made.path();
  std::string error;
  Settings s;
  EXPECT_TRUE(LoadCallerSettings(dir.string(), 7, s, error));
  EXPECT_EQ(s.sections.size(), 1u);
  ASSERT_TRUE(SetCallerSetting(dir.string(), 7, "editor", "choice", "full", error)) << error;
  ASSERT_TRUE(SetCallerSetting(dir.string(), 7, "qwk", "bases", "0,1,4", error)) << error;
  EXPECT_FALSE(SetCallerSetting(dir.string(), 7, "qwk", "bases", "1\n[evil]", error));
  ASSERT_TRUE(LoadCallerSettings(dir.string(), 7, s, error));
  EXPECT_EQ(FindSetting(*FindSection(s, "editor"), "choice")->value, "full");
  EXPECT_EQ(FindSetting(*FindSection(s, "qwk"), "bases")->value, "0,1,4");
  fs::perms mode = fs::status(CallerSettingsPath(dir.string(), 7)).permissions();
  EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  ASSERT_TRUE(RemoveCallerSetting(dir.string(), 7, "editor", "choice", error));
  ASSERT_TRUE(LoadCallerSettings(dir.string(), 7, s, error));
  EXPECT_EQ(FindSetting(*FindSection(s, "editor"), "choice"), nullptr);
  ASSERT_TRUE(RemoveCallerSettings(dir.string(), 7, error));
  EXPECT_FALSE(fs::exists(CallerSettingsPath(dir.string(), 7)));
  EXPECT_FALSE(SetCallerSetting(dir.string(), 0, "a", "b", "c", error));
}

}  // namespace
}  // namespace zun
