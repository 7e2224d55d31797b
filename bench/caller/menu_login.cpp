#include "menu_login.h"

#include <algorithm>
#include <cstdio>

#include "harness/starter_texts.h"

namespace zun {

bool LogInToMenu(TcpCaller& caller, NodeRun& node, const std::string& name, const std::string& password) {
  using namespace starter_texts;
  bool ok = caller.Expect(kGraphicsPrompt, 15000);
  if (ok) caller.Send("N\r");
  ok = ok && caller.Expect(kNamePrompt);
  if (ok) caller.Send(name + "\r");
  ok = ok && caller.Expect(kPasswordPrompt);
  if (ok) caller.Send(password + "\r");
  // Enter at every pause or More prompt of the login steps, up to the menu.
  for (int seen = 1; ok && seen != 0;) {
    seen = caller.ExpectAny({kMenuPrompt, kPausePrompt, kMorePrompt}, 15000);
    if (seen > 0) caller.Send("\r");
    ok = seen >= 0 && node.Running();
  }
  if (!ok) std::fprintf(stderr, "the login did not reach the menu; the caller got:\n%s\n", caller.received().c_str());
  caller.Clear();
  return ok;
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = size_t(fraction * double(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

double Smallest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace zun
