// IN, the user fields !1..!15 with their widths, the password, NULM and SAVE.
#include <gtest/gtest.h>

#include <string>

#include "script_fixture.h"

namespace zun {
namespace {

// The caller's answers land in variables and, through LET, in the fields, cut to each
// field's width.
TEST_F(ScriptTest, InReadsTheCallersLineIntoAVariableAndLetStoresItInAField) {
  std::string long_text(60, 'w');
  Type("Cranston, RI\r" + long_text + "\r" + long_text + "\r");
  std::string sent = RunScript(CrLfLines({"title", "IN %1", "LET !2=%1", "IN %2", "LET !3=%2", "IN %3",
                                      "LET !14=%3", "LET !11=%3", "OUT <", "OUTV %1", "OUT >"}));
  EXPECT_NE(sent.find("<Cranston, RI>"), std::string::npos) << sent;
  EXPECT_EQ(CurrentUser.From, "Cranston, RI");
  EXPECT_EQ(CurrentUser.Computer, long_text.substr(0, 20));
  EXPECT_EQ(CurrentUser.Option1, long_text);
  EXPECT_EQ(CurrentUser.CurrentBase, long_text.substr(0, 26));
}

struct FieldCase {
  int number;
  std::string UserRecord::*field;  // null: checked by number below
  size_t width;
};

// Every text field keeps at most its width and reads back what it holds.
TEST_F(ScriptTest, TextFieldsAreCutToTheirWidths) {
  const FieldCase fields[] = {
      {1, &UserRecord::Name, 40},      {2, &UserRecord::From, 40},       {3, &UserRecord::Computer, 20},
      {4, &UserRecord::DOB, 8},        {6, &UserRecord::Phone, 13},      {7, &UserRecord::FirstCall, 8},
      {8, &UserRecord::LastCall, 8},   {11, &UserRecord::CurrentBase, 26}, {13, &UserRecord::LstDLchk, 8},
      {14, &UserRecord::Option1, 80},  {15, &UserRecord::Option2, 80},
  };
  std::string text = std::string(70, 'a');
  for (const FieldCase& f : fields) {
    SCOPED_TRACE(f.number);
    std::string n = std::to_string(f.number);
    std::string sent = RunScript(CrLfLines({"title", "LET !" + n + "=" + text, "LET %1=!" + n, "OUTV %1"}));
    EXPECT_EQ(CurrentUser.*f.field, text.substr(0, f.width));
    EXPECT_EQ(sent, text.substr(0, f.width));
  }
}

TEST_F(ScriptTest, NumberFieldsConvertDecimalText) {
  RunScript(CrLfLines({"title", "LET !9=25", "LET !12= 7"}));
  EXPECT_EQ(CurrentUser.SecLevel, 25);
  EXPECT_EQ(CurrentUser.TimeLeft, 7);
  // Not a number, or none that fits the field: 0.
  RunScript(CrLfLines({"title", "LET !9=12x", "LET !12=40000"}));
  EXPECT_EQ(CurrentUser.SecLevel, 0);
  EXPECT_EQ(CurrentUser.TimeLeft, 0);
  // Field 10 is nothing: storing into it changes no field.
  UserRecord before = CurrentUser;
  RunScript(CrLfLines({"title", "LET !10=99"}));
  uint8_t a[kUserRecordSize], b[kUserRecordSize];
  PackUser(before, a);
  PackUser(CurrentUser, b);
  EXPECT_EQ(std::string(a, a + sizeof a), std::string(b, b + sizeof b));
}

// Only the scrambled form is kept; reading field 5 gives the plain text back. The login
// compares upper-cased passwords, so the stored one is upper case too.
TEST_F(ScriptTest, PasswordFieldIsStoredScrambled) {
  Type("new secret\r");
  std::string sent = RunScript(CrLfLines({"title", "IN %1", "LET !5=%1", "LET %2=!5", "OUT [", "OUTV %2", "OUT ]"}));
  EXPECT_EQ(CurrentUser.Password, Scramble("NEW SECRET", PasswordKey));
  EXPECT_NE(sent.find("[NEW SECRET]"), std::string::npos) << sent;
  RunScript(CrLfLines({"title", "LET !5=" + std::string(30, 'p')}));
  EXPECT_EQ(CurrentUser.Password, Scramble(std::string(20, 'P'), PasswordKey));
}

// What the caller typed is data: a "!5" or "%3" answer stored in a field is never read
// again as a reference (it would copy the password into a variable the script shows).
TEST_F(ScriptTest, CallersAnswerIsNeverTakenForAReference) {
  Type("!5\r%3\r");
  std::string sent = RunScript(CrLfLines({"title", "LET %3=three", "IN %1", "LET !2=%1", "IN %4", "LET !6=%4",
                                      "OUT [", "OUTV %2", "OUT |", "OUTV %6", "OUT ]"}));
  EXPECT_EQ(CurrentUser.From, "!5");
  EXPECT_EQ(CurrentUser.Phone, "%3");
  EXPECT_NE(sent.find("[|]"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("OLD"), std::string::npos) << sent;
}

// NULM gives the caller a new caller's defaults in memory; SAVE writes the record.
TEST_F(ScriptTest, NulmResetsTheRecordAndSaveWritesIt) {
  RunScript(CrLfLines({"title", "NULM", "LET !2=NEW PLACE"}));
  const UserRecord& u = CurrentUser;
  EXPECT_EQ(u.FirstCall, kScriptToday);
  EXPECT_EQ(u.LastCall, "no calls");
  EXPECT_EQ(u.Calls, 0);
  EXPECT_EQ(u.Lockout, 0);
  EXPECT_EQ(u.CurrentBase, "");
  EXPECT_EQ(u.Uploads, 0);
  EXPECT_EQ(u.Downloads, 0);
  EXPECT_EQ(u.UploadKB, 0);
  EXPECT_EQ(u.DownloadKB, 0);
  EXPECT_EQ(u.HelpLev, 3);
  EXPECT_EQ(u.LstDLchk, "00/00/00");
  EXPECT_EQ(u.ReservedWord, 0);
  EXPECT_EQ(u.Option1, "1");
  EXPECT_EQ(u.Option2, "|");
  // Kept as they were.
  EXPECT_EQ(u.Name, "JOHN DOE");
  EXPECT_EQ(u.DOB, "07/04/60");
  EXPECT_EQ(u.Password, Scramble("OLD", PasswordKey));
  EXPECT_EQ(u.SecLevel, 20);
  EXPECT_EQ(u.TimeLeft, 45);
  // Nothing written yet.
  EXPECT_EQ(SavedCaller().From, "SPRINGFIELD, IL");
  EXPECT_EQ(SavedCaller().Calls, 5);

  RunScript(CrLfLines({"title", "SAVE"}));
  UserRecord saved = SavedCaller();
  EXPECT_EQ(saved.From, "NEW PLACE");
  EXPECT_EQ(saved.Calls, 0);
  EXPECT_EQ(saved.Option2, "|");
}

// Lower case without an operand is no statement.
TEST_F(ScriptTest, StatementsWithoutOperandMustBeInCapitals) {
  RunScript(CrLfLines({"title", "LET !2=CHANGED", "save", "nulm"}));
  EXPECT_EQ(SavedCaller().From, "SPRINGFIELD, IL");
  EXPECT_EQ(CurrentUser.Calls, 5);
  RunScript(CrLfLines({"title", "save it"}));
  EXPECT_EQ(SavedCaller().From, "CHANGED");
}

}  // namespace
}  // namespace zun
