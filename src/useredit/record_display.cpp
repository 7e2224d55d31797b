#include "useredit/record_display.h"

#include <string>

#include "shared/six_byte_real.h"
#include "useredit/editor_io.h"

namespace zun {
namespace {

// Fields hold what callers typed; a control byte (an escape sequence, say) must not
// reach the sysop's terminal as a command, so it is shown as "^" and its letter.
std::string Shown(const std::string& field) {
  std::string out;
  for (unsigned char c : field) {
    if (c < 0x20 || c == 0x7F) {
      out += '^';
      out += char(c == 0x7F ? '?' : c + '@');
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

void ShowUserRecord(long number, const UserRecord& u) {
  auto num = [](long v) { return std::to_string(v); };
  WriteLine();
  WriteLine("----------- #" + num(number) + " -------------");
  // The labels line up the values; field 4 has never had its dot.
  WriteLine(" 1.     Name: " + Shown(u.Name));
  WriteLine(" 2.     From: " + Shown(u.From));
  WriteLine(" 3.    Phone: " + Shown(u.Phone));
  WriteLine(" 4       DOB: " + Shown(u.DOB));
  WriteLine(" 5. Computer: " + Shown(u.Computer));
  WriteLine(" 6. Password: <concealed>");  // the stored password is never shown
  WriteLine(" 7. 1st Call: " + Shown(u.FirstCall));
  WriteLine(" 8. Lst Call: " + Shown(u.LastCall));
  WriteLine(" 9. SecLevel: " + num(u.SecLevel));
  WriteLine("10. #ofCalls: " + num(u.Calls));
  WriteLine(std::string("11.  Lockout: ") + (u.Lockout != 0 ? "TRUE" : "FALSE"));
  WriteLine("12. #ofUplds: " + num(u.Uploads));
  WriteLine("13. #ofDnlds: " + num(u.Downloads));
  WriteLine("14.   #ofULK: " + WholeNumberText(u.UploadKB));
  WriteLine("15.   #ofDLK: " + WholeNumberText(u.DownloadKB));
  WriteLine("16.  HelpLev: " + num(u.HelpLev));
  WriteLine("17. TimeLeft: " + num(u.TimeLeft));
  WriteLine("18. LstDLchk: " + Shown(u.LstDLchk));
  WriteLine("19.  Option1: " + Shown(u.Option1));
  WriteLine("20.  Option2: " + Shown(u.Option2));
  WriteLine();
}

}  // namespace zun
