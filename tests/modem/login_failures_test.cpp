#include "modem/login_failures.h"

#include <gtest/gtest.h>

namespace zun {
namespace {

constexpr int64_t kMinute = 60000;

TEST(LoginFailures, EnoughFailuresInTheWindowBlockForTheBlockTime) {
  LoginFailures t;  // 3 in 10 minutes block for 30
  EXPECT_FALSE(CountLoginFailure(t, "10.0.0.1", 0));
  EXPECT_FALSE(CountLoginFailure(t, "10.0.0.1", 4 * kMinute));
  EXPECT_FALSE(CountLoginFailure(t, "10.0.0.2", 5 * kMinute));  // another address counts apart
  EXPECT_EQ(LoginBlockRefusal(t, "10.0.0.1", 5 * kMinute), "");
  EXPECT_TRUE(CountLoginFailure(t, "10.0.0.1", 9 * kMinute));
  EXPECT_NE(LoginBlockRefusal(t, "10.0.0.1", 9 * kMinute), "");
  EXPECT_EQ(LoginBlockRefusal(t, "10.0.0.2", 9 * kMinute), "");
  EXPECT_NE(LoginBlockRefusal(t, "10.0.0.1", 39 * kMinute - 1), "");
  EXPECT_EQ(LoginBlockRefusal(t, "10.0.0.1", 39 * kMinute), "");
  // After a block, as many failures again are needed.
  EXPECT_FALSE(CountLoginFailure(t, "10.0.0.1", 40 * kMinute));
}

TEST(LoginFailures, FailuresOutsideTheWindowDoNotAddUp) {
  LoginFailures t;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(CountLoginFailure(t, "10.0.0.1", i * 6 * kMinute)) << i;
  t.failures = 0;  // never blocks
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(CountLoginFailure(t, "10.0.0.3", 0));
  EXPECT_EQ(LoginBlockRefusal(t, "10.0.0.3", 0), "");
}

TEST(LoginFailures, AddressesWithNothingLeftAreForgotten) {
  LoginFailures t;
  for (int i = 0; i < 5000; ++i) CountLoginFailure(t, "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), i);
  CountLoginFailure(t, "10.0.0.9", 0);
  CountLoginFailure(t, "10.0.0.9", 1);
  EXPECT_TRUE(CountLoginFailure(t, "10.0.0.9", 2));
  EXPECT_GE(t.by_address.size(), 5000u);
  LoginBlockRefusal(t, "x", 31 * kMinute);
  EXPECT_EQ(t.by_address.size(), 0u);
  EXPECT_TRUE(t.forget_at.empty());
}

}  // namespace
}  // namespace zun
