#include <gtest/gtest.h>

#include "ftn_fixture.h"
#include "shared/board_settings.h"

namespace zun {
namespace {

TEST(FtnConfig, TheBoardsSectionsRead) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings(kBoardIni, "BOARD.INI", settings, error));
  FtnConfig c;
  ASSERT_TRUE(ReadFtnConfig(settings, c, error)) << error;
  ASSERT_EQ(c.addresses.size(), 2u);
  EXPECT_EQ(FormatFtnAddress(AkaFor(c, {2, 5020, 1, 0})), "2:5020/999");
  EXPECT_EQ(FormatFtnAddress(AkaFor(c, {1, 1, 1, 0})), "21:1/999");
  ASSERT_EQ(c.uplinks.size(), 2u);
  EXPECT_EQ(c.uplinks[0].host, "127.0.0.1");
  EXPECT_EQ(c.uplinks[0].port, 24554);
  EXPECT_EQ(c.uplinks[1].host, "");
  ASSERT_EQ(c.areas.size(), 2u);
  EXPECT_EQ(c.areas[0].uplinks, (std::vector<size_t>{0, 1}));
  EXPECT_EQ(FindArea(c, "fsx_gen"), 0);
  EXPECT_EQ(c.netmail_base, 2);
}

TEST(FtnConfig, BoardWithoutNetworkIsNotConfigured) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings("[board]\nname = x\n", "BOARD.INI", settings, error));
  FtnConfig c;
  EXPECT_TRUE(ReadFtnConfig(settings, c, error));
  EXPECT_FALSE(c.configured);
}

// Each bad value is refused with the file, its line and what is wrong.
TEST(FtnConfig, BadValuesNameTheirLine) {
  const std::string ftn = "[ftn]\naddresses = 21:1/999\nbad_base = 3\n";
  struct Case {
    std::string ini;
    const char* error;
  } cases[] = {
      {"[ftn]\naddresses = 21:1/999 21:1\nbad_base = 3\n", "BOARD.INI line 2: \"21:1\" is not an address"},
      {"[ftn]\nbad_base = 3\n", "BOARD.INI line 1: [ftn] needs the board's addresses"},
      {"[ftn]\naddresses = 21:1/999\n", "BOARD.INI line 1: [ftn] needs bad_base"},
      {ftn + "colour = red\n", "BOARD.INI line 4: unknown key \"colour\""},
      {ftn + "netmail_base = x\n", "BOARD.INI line 4:"},
      {ftn + "netmail_base = 3\n", "netmail_base and bad_base are the same base"},
      {ftn + "[uplink hub]\nhost = a.b\n", "BOARD.INI line 4: uplink hub has no address"},
      {ftn + "[uplink hub]\naddress = 1:2/3\nhost = bad host\n", "BOARD.INI line 6: host \"bad host\""},
      {ftn + "[uplink hub]\naddress = 1:2/3\nhost = h:99999\n", "BOARD.INI line 6:"},
      {ftn + "[uplink hub]\naddress = 1:2/3\npacket_password = TOOLONGPW\n", "BOARD.INI line 6: packet_password is longer than 8"},
      {ftn + "[uplink hub]\naddress = 1:2/3\n[uplink b]\naddress = 1:2/3\n", "BOARD.INI line 6: two uplinks have the address 1:2/3"},
      {ftn + "[area X]\nbase = 1\nuplinks = nobody\n", "BOARD.INI line 6: no [uplink nobody] section"},
      {ftn + "[area X]\nuplinks =\n", "BOARD.INI line 4: area X has no base"},
      {ftn + "[area X]\nbase = 3\n", "BOARD.INI line 4: area X uses the netmail or bad-mail base"},
      {ftn + "[area X]\nbase = 1\n[area Y]\nbase = 1\n", "BOARD.INI line 6: areas X and Y share base 1"},
      {ftn + "[area]\nbase = 1\n", "BOARD.INI line 4: an area section is named by its tag"},
      {"[area X]\nbase = 1\n", "BOARD.INI line 1: [area X] without an [ftn] section"},
  };
  for (const Case& c : cases) {
    Settings settings;
    std::string error;
    ASSERT_TRUE(ParseSettings(c.ini, "BOARD.INI", settings, error)) << c.ini << error;
    FtnConfig config;
    EXPECT_FALSE(ReadFtnConfig(settings, config, error)) << c.ini;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.ini << "\n  gave: " << error;
  }
}

}  // namespace
}  // namespace zun
