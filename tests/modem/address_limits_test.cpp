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

}  // namespace
}  // namespace zun
