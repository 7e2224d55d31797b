// Per-address limits on the emulated clock: calls at once and attempts a minute.
#include <gtest/gtest.h>

#include "modem/address_limits.h"

namespace zun {
namespace {

TEST(AddressLimits, ThirdCallAtOnceIsRefusedUntilOneHangsUp) {
  AddressLimits limits;
  EXPECT_EQ(AdmitAddress(limits, "10.0.0.1", 0), "");
  EXPECT_EQ(AdmitAddress(limits, "10.0.0.1", 0), "");
  EXPECT_NE(AdmitAddress(limits, "10.0.0.1", 0), "");
  EXPECT_EQ(AdmitAddress(limits, "10.0.0.2", 0), "");  // another address is not held back
  ReleaseAddress(limits, "10.0.0.1");
  EXPECT_EQ(AdmitAddress(limits, "10.0.0.1", 1000), "");
}

TEST(AddressLimits, EleventhAttemptInAMinuteIsRefusedAndTheWindowMoves) {
  AddressLimits limits;
  limits.per_address = 0;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(AdmitAddress(limits, "::1", i * 1000), "") << i;
    ReleaseAddress(limits, "::1");
  }
  EXPECT_NE(AdmitAddress(limits, "::1", 10000), "");
  EXPECT_NE(AdmitAddress(limits, "::1", 59999), "");  // refused attempts count too
  EXPECT_EQ(AdmitAddress(limits, "::1", 70001), "");

  AddressLimits none;
  none.per_address = none.per_minute = 0;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(AdmitAddress(none, "a", 0), "");
}

// A scan of many addresses is forgotten once its minute is over, a little with each
// later admission; an address with a call on, or a refusal being told, is kept.
TEST(AddressLimits, TheTableForgetsAddressesWithNothingLeftToCount) {
  AddressLimits limits;
  for (int i = 0; i < 5000; ++i) {
    std::string a = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    AdmitAddress(limits, a, i);
    ReleaseAddress(limits, a);
  }
  AdmitAddress(limits, "10.9.9.9", 100);  // still on
  RefusalStarted(limits, "10.8.8.8");      // still being told
  EXPECT_EQ(limits.by_address.size(), 5002u);
  for (int i = 0; i < 3000; ++i) AdmitAddress(limits, "192.0.2.1", 200000 + i);
  ASSERT_EQ(limits.by_address.size(), 3u);  // the caller, the refusal and the newcomer
  EXPECT_EQ(limits.by_address.count("10.9.9.9"), 1u);
  ReleaseAddress(limits, "10.9.9.9");  // its minute is long over: gone at once
  RefusalEnded(limits, "10.8.8.8");
  EXPECT_EQ(limits.by_address.size(), 1u);
  EXPECT_LE(limits.forget_queue.size(), limits.by_address.size() + 2);
}

TEST(AddressLimits, AddressesAreCountedAsTheHostTheyStandFor) {
  struct Case {
    const char* address;
    int prefix;
    const char* key;
  } cases[] = {
      {"10.0.0.1", 64, "10.0.0.1"},
      {"::ffff:10.0.0.1", 64, "10.0.0.1"},
      {"2001:db8:1:2:aaaa::1", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", 64, "2001:db8:1:3::/64"},
      {"2001:db8:1:2ff::1", 56, "2001:db8:1:200::/56"},
      {"2001:db8::7", 128, "2001:db8::7"},
      {"?", 64, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressKey(c.address, c.prefix), c.key) << c.address << "/" << c.prefix;
}

}  // namespace
}  // namespace zun
