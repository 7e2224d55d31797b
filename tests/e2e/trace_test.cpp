// ZUN_TRACE as a sysop uses it: one trace file shared by zunmodem and the node, a call
// answered, and every category on the page; without ZUN_TRACE nothing is written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "harness/modem_harness.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

// zunmodem inherits the test's environment; the node gets its own map.
class ScopedEnv {
 public:
  ScopedEnv(const std::map<std::string, std::string>& vars) : vars_(vars) {
    for (const auto& [name, value] : vars_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : vars_) unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::string> vars_;
};

class Tracing : public ::testing::Test {
 protected:
  void SetUp() override { dir.MakeStarterBoard(1); }

  // A call from the first ring to the node's "Connection complete".
  void AnswerACall(const std::map<std::string, std::string>& trace) {
    ScopedEnv env(trace);
    ModemBank bank(dir.path(), 2400);
    std::map<std::string, std::string> node_env = trace;
    node_env["ZUN_COM1"] = bank.Com1();
    node_env["ZUN_CLOCK"] = "2026-12-22T10:00:00";
    NodeRun node(dir, {"1"}, node_env);
    ASSERT_TRUE(node.WaitForText("Ready for calls"));
    TcpCaller caller(bank.port());
    ASSERT_TRUE(caller.connected());
    ASSERT_TRUE(node.WaitForText("Connection complete at 2400 baud.", 10000)) << node.Screen();
  }

  BoardDir dir;
};

TEST_F(Tracing, EachCategoryWritesItsLinesToTheOneFile) {
  std::string file = dir.path() + "/trace.log";
  AnswerACall({{"ZUN_TRACE", "uart,line,modem,hunt"}, {"ZUN_TRACE_FILE", file}});
  std::string trace = dir.Read("trace.log");
  struct Expected {
    const char* category;
    const char* what;  // a line of that category holds this
  } expected[] = {
      {" uart ", "MCR DTR"},            // the driver raised DTR
      {" uart ", "MSR "},               // the modem's lines reached the UART
      {" line ", "-> C 0B"},            // the node's DTR, RTS and OUT2 went down the line
      {" line ", "-> D "},              // and its commands
      {" line ", "<- S "},              // and the modem's status came back
      {" modem ", ": ringing"},         // the state machine rang
      {" modem ", "says "},             // and answered in command mode
      {" modem ", ": connected"},       // and connected
      {" hunt ", ": rings line "},      // the hunt group chose the line
  };
  for (const Expected& e : expected) {
    bool found = false;
    size_t at = 0;
    while (!found && (at = trace.find(e.category, at)) != std::string::npos) {
      size_t end = trace.find('\n', at);
      found = trace.substr(at, end - at).find(e.what) != std::string::npos;
      at = end;
    }
    EXPECT_TRUE(found) << e.category << e.what << "\n" << trace;
  }
}

TEST_F(Tracing, AnUntracedRunWritesNothing) {
  AnswerACall({{"ZUN_TRACE_FILE", dir.path() + "/trace.log"}});
  EXPECT_FALSE(dir.Exists("trace.log"));
  EXPECT_FALSE(dir.Exists("zun-trace.log"));
}

}  // namespace
}  // namespace zun
