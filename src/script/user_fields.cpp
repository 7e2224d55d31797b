// User fields !1..!15: the caller's record as the script language sees it, and NULM.
#include <cstdint>
#include <string>

#include "script/script_internal.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "shared/user_record.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr long kNoField = 10;

// A text field of the record and its stored width.
struct TextField {
  std::string UserRecord::*field;
  size_t width;
};

// Fields 1..15; numeric fields (9, 12), the password (5) and the empty field 10 are
// handled by number.
const TextField kTextFields[kScriptFieldCount + 1] = {
    {nullptr, 0},
    {&UserRecord::Name, kNameWidth},
    {&UserRecord::From, kFromWidth},
    {&UserRecord::Computer, kComputerWidth},
    {&UserRecord::DOB, kDOBWidth},
    {&UserRecord::Password, kPasswordWidth},
    {&UserRecord::Phone, kPhoneWidth},
    {&UserRecord::FirstCall, kDateWidth},
    {&UserRecord::LastCall, kDateWidth},
    {nullptr, 0},  // SecLevel
    {nullptr, 0},  // none
    {&UserRecord::CurrentBase, kCurrentBaseWidth},
    {nullptr, 0},  // TimeLeft
    {&UserRecord::LstDLchk, kDateWidth},
    {&UserRecord::Option1, kOptionWidth},
    {&UserRecord::Option2, kOptionWidth},
};

int16_t* NumberField(long n) {
  if (n == 9) return &CurrentUser.SecLevel;
  if (n == 12) return &CurrentUser.TimeLeft;
  return nullptr;
}

// Decimal text as a 16-bit field; text that is no number, or none that fits, is 0.
int16_t DecimalValue(const std::string& text) {
  long value = ParseDecimal(text);
  return value < INT16_MIN || value > INT16_MAX ? 0 : int16_t(value);
}

}  // namespace

bool UserFieldInRange(ScriptRun& run, long n) {
  if (n >= 1 && n <= kScriptFieldCount) return true;
  ScriptError(run, "no user field !" + std::to_string(n));
  return false;
}

bool ReadUserField(ScriptRun& run, long n, std::string* value) {
  if (!UserFieldInRange(run, n) || n == kNoField) return false;
  if (int16_t* number = NumberField(n)) {
    *value = std::to_string(*number);
  } else if (n == 5) {
    *value = Unscramble(CurrentUser.Password, PasswordKey);
  } else {
    *value = CurrentUser.*kTextFields[n].field;
  }
  return true;
}

void WriteUserField(ScriptRun& run, long n, const std::string& value) {
  if (!UserFieldInRange(run, n) || n == kNoField) return;
  if (int16_t* number = NumberField(n)) {
    *number = DecimalValue(value);
  } else if (n == 5) {
    // The login compares the upper-cased typed password, so that is the stored form.
    CurrentUser.Password = Scramble(Cut(UpperStr(value), kPasswordWidth), PasswordKey);
  } else {
    CurrentUser.*kTextFields[n].field = Cut(value, kTextFields[n].width);
  }
}

void SetNewCallerDefaults() {
  UserRecord& u = CurrentUser;
  u.FirstCall = DateStr();
  u.LastCall = "no calls";
  u.Calls = 0;
  u.Lockout = 0;
  u.CurrentBase.clear();
  u.Uploads = 0;
  u.Downloads = 0;
  u.UploadKB = 0;
  u.DownloadKB = 0;
  u.HelpLev = 3;
  u.LstDLchk = "00/00/00";
  u.ReservedWord = 0;
  u.Option1 = "1";
  u.Option2 = "|";
}

}  // namespace zun
