#include "useredit/record_display.h"

#include <string>

#include "shared/six_byte_real.h"
#include "useredit/editor_io.h"

namespace zun {

void ShowUserRecord(long number, const UserRecord& u) {
  auto num = [](long v) { return std::to_string(v); };
  WriteLine();
  WriteLine("----------- #" + num(number) + " -------------");
  // The labels line up the values; field 4 has never had its dot.
  WriteLine(" 1.     Name: " + u.Name);
  WriteLine(" 2.     From: " + u.From);
  WriteLine(" 3.    Phone: " + u.Phone);
  WriteLine(" 4       DOB: " + u.DOB);
  WriteLine(" 5. Computer: " + u.Computer);
  WriteLine(" 6. Password: <concealed>");  // the stored password is never shown
  WriteLine(" 7. 1st Call: " + u.FirstCall);
  WriteLine(" 8. Lst Call: " + u.LastCall);
  WriteLine(" 9. SecLevel: " + num(u.SecLevel));
  WriteLine("10. #ofCalls: " + num(u.Calls));
  WriteLine(std::string("11.  Lockout: ") + (u.Lockout != 0 ? "TRUE" : "FALSE"));
  WriteLine("12. #ofUplds: " + num(u.Uploads));
  WriteLine("13. #ofDnlds: " + num(u.Downloads));
  WriteLine("14.   #ofULK: " + WholeNumberText(u.UploadKB));
  WriteLine("15.   #ofDLK: " + WholeNumberText(u.DownloadKB));
  WriteLine("16.  HelpLev: " + num(u.HelpLev));
  WriteLine("17. TimeLeft: " + num(u.TimeLeft));
  WriteLine("18. LstDLchk: " + u.LstDLchk);
  WriteLine("19.  Option1: " + u.Option1);
  WriteLine("20.  Option2: " + u.Option2);
  WriteLine();
}

}  // namespace zun
