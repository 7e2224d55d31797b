#include <gtest/gtest.h>

#include <functional>

#include "sample_users.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "useredit_harness.h"

namespace zun {
namespace {

// Byte ranges of the fields in the 441-byte record.
struct Range {
  size_t from, to;
};

TEST(UserEditFields, EachEditChangesItsFieldOnlyAndIsWrittenAtOnce) {
  struct Case {
    int field;
    std::string typed;
    Range bytes;  // the only bytes of the record that may change
    std::function<void(const UserRecord&)> check;
    const char* shown;  // the line the record shows afterwards
  } cases[] = {
      {1, std::string(45, 'N'), {0, 41}, [](const UserRecord& u) { EXPECT_EQ(u.Name, std::string(40, 'N')); },
       nullptr},
      {1, "jane roe", {0, 41}, [](const UserRecord& u) { EXPECT_EQ(u.Name, "jane roe"); },
       " 1.     Name: jane roe\n"},
      {3, "(555)123-45678", {82, 96}, [](const UserRecord& u) { EXPECT_EQ(u.Phone, "(555)123-4567"); },
       nullptr},
      {6, "secret", {126, 147},
       [](const UserRecord& u) {
         EXPECT_EQ(u.Password, Scramble("SECRET", PasswordKey));
         EXPECT_EQ(Unscramble(u.Password, PasswordKey), UpperStr("SeCrEt"));
       },
       " 6. Password: <concealed>\n"},
      {8, "12-31-99", {156, 165}, [](const UserRecord& u) { EXPECT_EQ(u.LastCall, "12-31-99"); },
       " 8. Lst Call: 12-31-99\n"},
      {9, "abc", {165, 167}, [](const UserRecord& u) { EXPECT_EQ(u.SecLevel, 0); }, " 9. SecLevel: 0\n"},
      {9, "  55", {165, 167}, [](const UserRecord& u) { EXPECT_EQ(u.SecLevel, 55); }, nullptr},
      {9, "-7", {165, 167}, [](const UserRecord& u) { EXPECT_EQ(u.SecLevel, -7); }, nullptr},
      {9, "123456", {165, 167}, [](const UserRecord& u) { EXPECT_EQ(u.SecLevel, 12345); }, nullptr},
      {10, "40000", {167, 169}, [](const UserRecord& u) { EXPECT_EQ(u.Calls, 0); }, nullptr},  // no wrap-around
      {11, "y", {169, 170}, [](const UserRecord& u) { EXPECT_EQ(u.Lockout, 0); }, "11.  Lockout: FALSE\n"},
      {11, "Yes", {169, 170}, [](const UserRecord& u) { EXPECT_EQ(u.Lockout, 1); }, "11.  Lockout: TRUE\n"},
      {13, "9", {199, 201}, [](const UserRecord& u) { EXPECT_EQ(u.Downloads, 9); }, nullptr},
      {14, " 1.5e3", {207, 213}, [](const UserRecord& u) { EXPECT_EQ(u.UploadKB, 1500.0); },
       "14.   #ofULK: 1500\n"},
      {15, "lots", {201, 207}, [](const UserRecord& u) { EXPECT_EQ(u.DownloadKB, 0.0); }, nullptr},
      {16, "17", {213, 214}, [](const UserRecord& u) { EXPECT_EQ(u.HelpLev, 1); }, nullptr},
      {17, "90", {214, 216}, [](const UserRecord& u) { EXPECT_EQ(u.TimeLeft, 90); }, nullptr},
      {18, "01-01-92", {216, 225}, [](const UserRecord& u) { EXPECT_EQ(u.LstDLchk, "01-01-92"); }, nullptr},
      {20, "A*", {308, 389}, [](const UserRecord& u) { EXPECT_EQ(u.Option2, "A*"); }, nullptr},
  };
  EditorDir dir;
  std::vector<UserRecord> users = SampleUsers({100, 10, 20});
  const std::string before = EditorDir::Pack(users);
  for (const auto& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " typed " + c.typed);
    dir.WriteUsers(users);
    // Edit record 2, then stop without Q: the change must already be on disk.
    EditorRun run = dir.Run("2\nE\n" + std::to_string(c.field) + "\n" + c.typed + "\n");
    std::string after = dir.Read("ZUN.USR");
    ASSERT_EQ(after.size(), before.size());
    size_t base = kUserRecordSize;  // record 2
    for (size_t i = 0; i < after.size(); ++i) {
      if (i >= base + c.bytes.from && i < base + c.bytes.to) continue;
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    c.check(UnpackUser(reinterpret_cast<const uint8_t*>(after.data()) + base));
    EXPECT_EQ(ShownRecords(run.output), (std::vector<long>{1, 2, 2}));
    if (c.shown) {
      EXPECT_NE(run.output.find(c.shown, run.output.rfind("----------- #2")), std::string::npos);
    }
  }
}

TEST(UserEditFields, LockoutWithLowerCaseYClearsALockout) {
  EditorDir dir;
  std::vector<UserRecord> users = SampleUsers({100});
  users[0].Lockout = 1;
  dir.WriteUsers(users);
  dir.Run("E\n11\ny\nQ\n");
  std::string after = dir.Read("ZUN.USR");
  EXPECT_EQ(UnpackUser(reinterpret_cast<const uint8_t*>(after.data())).Lockout, 0);
}

TEST(UserEditFields, EditAsksWithTheFieldsMessage) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({100}));
  EditorRun run = dir.Run("E\n19\nhello\n");
  EXPECT_NE(run.output.find("Edit what field number (Enter to Quit): \n"
                            "Enter new option1 line (80 chars max):\n> \n----------- #1"),
            std::string::npos);
}

TEST(UserEditFields, InputEndingInsideAnEditStoresNothing) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({100, 10}));
  std::string before = dir.Read("ZUN.USR");
  EditorRun run = dir.Run("E\n1\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dir.Read("ZUN.USR"), before);
}

TEST(UserEditFields, ChangingTheSysopsPasswordRemovesTheFirstPasswordFile) {
  // Only a change of record 1's password does; other edits leave the file.
  struct Case {
    std::string input;
    bool kept;
  } cases[] = {{"E\n1\nJANE\n", true}, {"2\nE\n6\nother\n", true}, {"E\n6\nnewone\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EditorDir dir;
    dir.WriteUsers(SampleUsers({100, 10}));
    dir.Write("SYSOP-PASSWORD.TXT", "password OLD\n");
    EXPECT_EQ(dir.Run(c.input + "Q\n").exit_code, 0);
    EXPECT_EQ(!dir.Read("SYSOP-PASSWORD.TXT").empty(), c.kept);
  }
}

TEST(UserEditFields, AnEditKeepsWhatANodeSavedMeanwhile) {
  // A node saves the caller while the sysop types the new value: the editor reads the
  // record again when it writes, so the node's change is not undone by the older copy.
  EditorDir dir;
  std::vector<UserRecord> users = SampleUsers({100, 10});
  dir.WriteUsers(users);
  EditorProcess editor(dir.path());
  editor.Send("2\nE\n8\n");
  ASSERT_TRUE(editor.ReadUntil("Enter last call date on the line below.\n> "));
  users[1].Calls = 99;
  dir.WriteUsers(users);
  editor.Send("12-31-99\n");
  ASSERT_TRUE(editor.ReadUntil("Q)uit: "));
  EXPECT_EQ(editor.Finish().exit_code, 0);
  std::string after = dir.Read("ZUN.USR");
  UserRecord u = UnpackUser(reinterpret_cast<const uint8_t*>(after.data()) + kUserRecordSize);
  EXPECT_EQ(u.Calls, 99);
  EXPECT_EQ(u.LastCall, "12-31-99");
}

}  // namespace
}  // namespace zun
