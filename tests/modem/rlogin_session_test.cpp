#include <gtest/gtest.h>

#include "modem/caller_session.h"

namespace zun {
namespace {

using namespace std::string_literals;

struct Session {
  Session() { StartCallerSession(s, CallerKind::kRlogin); }
  ~Session() { EndCallerSession(s); }
  CallerSession s;
};

const std::string kWindow("\xff\xffss\x00\x1e\x00\x64\x00\x00\x00\x00", 12);  // 30 rows, 100 columns

TEST(RloginSession, HelloAndWindowSizeSurviveAnySplitAndDataPasses) {
  const std::string stream = "\0me\0john doe\0xterm-256color/38400\0"s + "ab" + kWindow +
                             std::string("\xff\xfe\xff", 3) + "c";
  for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(11), stream.size()}) {
    SCOPED_TRACE(piece);
    Session t;
    for (size_t at = 0; at < stream.size(); at += piece) {
      CallerFromNetwork(t.s, stream.data() + at, std::min(piece, stream.size() - at));
      if (!t.s.rlogin.done) {
        EXPECT_TRUE(t.s.to_network.empty());
      }
    }
    EXPECT_FALSE(t.s.failed);
    EXPECT_TRUE(t.s.rlogin.done);
    EXPECT_EQ(t.s.to_network, std::string(1, '\0'));  // the answer to the hello
    EXPECT_EQ(t.s.urgent, "\x80");                    // and the window size asked for
    EXPECT_EQ(t.s.login_name, "john doe");
    EXPECT_EQ(t.s.terminal, "xterm-256color");
    EXPECT_TRUE(t.s.terminal_known);
    EXPECT_EQ(t.s.rows, 30);
    EXPECT_EQ(t.s.columns, 100);
    // FF bytes that start no window message are the caller's, a held start included.
    EXPECT_EQ(t.s.to_modem, "ab" + std::string("\xff\xfe\xff", 3) + "c");
  }
}

TEST(RloginSession, BrokenHellosEndTheConnectionAndNamesAreCleaned) {
  struct Case {
    std::string hello;
    bool failed;
    std::string name;
  } cases[] = {
      {"x\0a\0b\0vt100/9600\0"s, true, ""},       // no leading NUL
      {std::string("\0", 1) + std::string(300, 'a'), true, ""},   // a field without end
      {"\0a\0\x1b[2Jeve\x07\0vt100\0"s, false, "[2Jeve"},
      {"\0a\0\0\0"s, false, ""},                   // no name: nothing typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hello.substr(0, 20));
    Session t;
    CallerFromNetwork(t.s, c.hello.data(), c.hello.size());
    EXPECT_EQ(t.s.failed, c.failed);
    EXPECT_EQ(t.s.login_name, c.name);
    if (c.failed) {
      EXPECT_FALSE(t.s.note.empty());
    }
  }
}

}  // namespace
}  // namespace zun
