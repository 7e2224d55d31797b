#include "useredit/field_edits.h"

#include <cstdint>

#include "shared/scramble.h"
#include "shared/six_byte_real.h"
#include "shared/text.h"

namespace zun {
namespace {

// A typed number: leading blanks allowed; anything that is not a number, or does not
// fit the field, stores 0 rather than a wrapped-around value.
int16_t Number16(const std::string& text) {
  bool ok = false;
  long value = ParseDecimal(text, &ok);
  if (!ok || value < INT16_MIN || value > INT16_MAX) return 0;
  return int16_t(value);
}

uint8_t NumberByte(const std::string& text) {
  bool ok = false;
  long value = ParseDecimal(text, &ok);
  if (!ok || value < 0 || value > UINT8_MAX) return 0;
  return uint8_t(value);
}

const FieldEdit kFieldEdits[kEditableFields] = {
    {"Enter new name on the line below. 40 Chars max.", 40,
     [](UserRecord& u, const std::string& t) { u.Name = t; }},
    {"Enter new city and state on the line below.", 40,
     [](UserRecord& u, const std::string& t) { u.From = t; }},
    {"Enter new phone number on the line below.", 13,
     [](UserRecord& u, const std::string& t) { u.Phone = t; }},
    {"Enter new date of birth on the line below.", 8,
     [](UserRecord& u, const std::string& t) { u.DOB = t; }},
    {"Enter new computer type on the line below.", 20,
     [](UserRecord& u, const std::string& t) { u.Computer = t; }},
    // Login upper-cases what the caller types before comparing, so store upper case.
    {"Enter new password on the line below.", 20,
     [](UserRecord& u, const std::string& t) { u.Password = Scramble(UpperStr(t), PasswordKey); }},
    {"Enter first call date on the line below.", 8,
     [](UserRecord& u, const std::string& t) { u.FirstCall = t; }},
    {"Enter last call date on the line below.", 8,
     [](UserRecord& u, const std::string& t) { u.LastCall = t; }},
    {"Enter security level on the line below.", 5,
     [](UserRecord& u, const std::string& t) { u.SecLevel = Number16(t); }},
    {"Enter number of calls on the line below.", 5,
     [](UserRecord& u, const std::string& t) { u.Calls = Number16(t); }},
    {"Enter Y to lockout or N not to:", 1,
     [](UserRecord& u, const std::string& t) { u.Lockout = t == "Y" ? 1 : 0; }},
    {"Enter number of uploads:", 5,
     [](UserRecord& u, const std::string& t) { u.Uploads = Number16(t); }},
    {"Enter number of downloads:", 5,
     [](UserRecord& u, const std::string& t) { u.Downloads = Number16(t); }},
    {"Enter number of uploaded Kilobytes:", 16,
     [](UserRecord& u, const std::string& t) { u.UploadKB = ParseRealText(t); }},
    {"Enter number of downloaded Kilobytes:", 16,
     [](UserRecord& u, const std::string& t) { u.DownloadKB = ParseRealText(t); }},
    {"Enter new help level code:", 1,
     [](UserRecord& u, const std::string& t) { u.HelpLev = NumberByte(t); }},
    {"Enter new minutes left today:", 5,
     [](UserRecord& u, const std::string& t) { u.TimeLeft = Number16(t); }},
    {"Enter new last download date:", 8,
     [](UserRecord& u, const std::string& t) { u.LstDLchk = t; }},
    {"Enter new option1 line (80 chars max):", 80,
     [](UserRecord& u, const std::string& t) { u.Option1 = t; }},
    {"Enter new option2 line (80 chars max):", 80,
     [](UserRecord& u, const std::string& t) { u.Option2 = t; }},
};

}  // namespace

const FieldEdit& FieldEditFor(int field) { return kFieldEdits[field - 1]; }

}  // namespace zun
