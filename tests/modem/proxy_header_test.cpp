#include "modem/proxy_header.h"

#include <gtest/gtest.h>

namespace zun {
namespace {

using namespace std::string_literals;

const std::string kV2Signature = "\r\n\r\n\0\r\nQUIT\n"s;

TEST(ProxyHeader, VersionsOneAndTwoGiveTheCallersAddressAtAnySplit) {
  struct Case {
    std::string header;
    bool has_address;
    std::string address;
    uint16_t port;
  } cases[] = {
      {"PROXY TCP4 203.0.113.7 192.0.2.1 50122 23\r\n", true, "203.0.113.7", 50122},
      {"PROXY TCP6 2001:db8::7 2001:db8::1 41000 992\r\n", true, "2001:db8::7", 41000},
      {"PROXY UNKNOWN\r\n", false, "", 0},
      {kV2Signature + "\x21\x11\x00\x0c"s + "\xcb\x00\x71\x07\xc0\x00\x02\x01\xc3\xca\x00\x17"s, true, "203.0.113.7", 50122},
      {kV2Signature + "\x21\x21\x00\x24"s + "\x20\x01\x0d\xb8" + std::string(11, '\0') + "\x07\x20\x01\x0d\xb8" +
           std::string(11, '\0') + "\x01\xa0\x28\x03\xe0"s,
       true, "2001:db8::7", 41000},
      // LOCAL (the proxy's health check) and a TLV after the addresses.
      {kV2Signature + "\x20\x00\x00\x00"s, false, "", 0},
      {kV2Signature + "\x21\x11\x00\x10"s + "\xcb\x00\x71\x07\xc0\x00\x02\x01\xc3\xca\x00\x17"s + "\x04\x00\x01x"s,
       true, "203.0.113.7", 50122},
  };
  for (const Case& c : cases) {
    const std::string stream = c.header + "hello";
    SCOPED_TRACE(c.header.substr(0, 16));
    for (size_t cut = 0; cut < c.header.size(); ++cut) {
      ProxyHeader h;
      std::string error;
      ASSERT_EQ(ParseProxyHeader(std::string_view(stream).substr(0, cut), h, error), ProxyParse::kNeedMore) << cut << error;
    }
    // Read as zunmodem reads it, never a byte past the header.
    std::string got;
    while (size_t wanted = ProxyBytesWanted(got)) got += stream.substr(got.size(), wanted);
    EXPECT_EQ(got, c.header);
    ProxyHeader h;
    std::string error;
    ASSERT_EQ(ParseProxyHeader(stream, h, error), ProxyParse::kDone) << error;
    EXPECT_EQ(h.length, c.header.size());
    EXPECT_EQ(h.has_address, c.has_address);
    EXPECT_EQ(h.address, c.address);
    EXPECT_EQ(h.port, c.port);
  }
}

TEST(ProxyHeader, WhatIsNoHeaderIsRefused) {
  for (const std::string& bad : {"GET / HTTP/1.1\r\n"s, "PROXY TCP4 1.2.3.4 5.6.7.8 99999 23\r\n"s,
                                 "PROXY TCP4 ::1 ::1 1 2\r\n"s, "PROXY TCP4 1.2.3.4 5.6.7.8 1\r\n"s,
                                 "PROXY " + std::string(120, 'x'), kV2Signature + "\x31\x11\x00\x00"s,
                                 kV2Signature + "\x21\x11\x00\x04" "abcd"s, "\r\n\r\nX"s}) {
    SCOPED_TRACE(bad.substr(0, 30));
    ProxyHeader h;
    std::string error;
    EXPECT_EQ(ParseProxyHeader(bad, h, error), ProxyParse::kBad);
    EXPECT_FALSE(error.empty());
  }
}

TEST(ProxyHeader, TrustedProxiesByAddressOrNetwork) {
  std::vector<TrustedProxy> trusted;
  for (const char* text : {"127.0.0.1", "10.1.0.0/16", "fd00::/8"}) {
    TrustedProxy t;
    std::string error;
    ASSERT_TRUE(ParseTrustedProxy(text, t, error)) << error;
    trusted.push_back(t);
  }
  struct {
    const char* address;
    bool trusted;
  } cases[] = {{"127.0.0.1", true}, {"127.0.0.2", false}, {"10.1.255.3", true}, {"10.2.0.1", false},
               {"fd12::1", true},   {"fe80::1", false},   {"::ffff:10.1.2.3", true}, {"junk", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTrustedProxy(trusted, c.address), c.trusted) << c.address;
  TrustedProxy t;
  std::string error;
  for (const char* bad : {"10.0.0.0/33", "host.example", "10.0.0.0/", "::1/129"})
    EXPECT_FALSE(ParseTrustedProxy(bad, t, error)) << bad;
}

TEST(ProxyHeader, ForwardedForTakesTheEntryTheProxyAdded) {
  EXPECT_EQ(ForwardedForAddress("198.51.100.9"), "198.51.100.9");
  EXPECT_EQ(ForwardedForAddress("1.1.1.1, 203.0.113.7"), "203.0.113.7");  // the first is the caller's claim
  EXPECT_EQ(ForwardedForAddress(" 2001:db8::7 "), "2001:db8::7");
  EXPECT_EQ(ForwardedForAddress("[2001:db8::7]:443"), "2001:db8::7");
  EXPECT_EQ(ForwardedForAddress("1.1.1.1, unknown"), "");
  EXPECT_EQ(ForwardedForAddress(""), "");
}

}  // namespace
}  // namespace zun
