// The new-mail scan of every base: mail to the caller after LastRead in each base the
// caller may enter (base 0 and the conference list's), private mail marked, bases the
// caller may not enter and killed or old messages left out; nothing moves.
#include <string>
#include <vector>

#include "read_fixture.h"

namespace zun {
namespace {

class MailScanTest : public ReadTest {
 protected:
  static TestMessage To(const char* to, uint8_t status = 0) {
    TestMessage m;
    m.to = to;
    m.from = "MARY ROE";
    m.status = status;
    return m;
  }
  std::string Scan() {
    line.Received();
    ScanAllBasesForMail();
    return line.Received();
  }
};

TEST_F(MailScanTest, EveryBaseTheCallerMayEnterIsLookedAt) {
  MakeBase(0, "Main Board", {To("JOHN DOE"), To("ALL"), To("JOHN DOE")});
  SetLastRead(0, 1);  // the first one was read
  // Base 5 was packed: its first message on file is number 11.
  MakeBase(5, "Chatter", {To("JOHN DOE", 1), To("JOHN DOE", kStatusKilled), To("BILL BLOGGS", 1), To("JOHN DOE", 3)},
           10);
  MakeBase(7, "Closed\r\nMARY ROE", {To("JOHN DOE", 1)});  // an access list without the caller
  MakeBase(8, "Quiet", {To("ALL")});
  WriteConferences({5, 7, 8, 5});
  CurrentBaseNumber = 8;
  PackOffset = 0;
  std::string seen = Scan();
  EXPECT_EQ(seen,
            "Looking for new mail to you in every base...\r\n"
            "  Main Board (base 0): 1 new to you: 3 \r\n"
            "  Chatter (base 5): 2 new to you: *11* *14* \r\n");
  // It only looks.
  EXPECT_EQ(LastReadOnDisk(0), 1);
  EXPECT_EQ(LastReadOnDisk(5), 0);
  EXPECT_EQ(CurrentBaseNumber, 8);
  EXPECT_EQ(PackOffset, 0);

  SetLastRead(0, 3);
  SetLastRead(5, 14);
  EXPECT_EQ(Scan(), "Looking for new mail to you in every base...\r\nNo new mail to you in any base.\r\n");
}

}  // namespace
}  // namespace zun
