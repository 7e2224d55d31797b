// Who the node is and which switches it runs with, from its command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zun {

struct NodeCommandLine {
  int16_t NodeNumber = 1;       // files named by number: ZUN<n>.CNF, D:\STATUS.<n>
  std::string NodeSuffix = "1"; // files named by suffix: ZUN<suffix>.TXT, MENU<suffix>.DEF ...
  std::string CommandTail;      // every parameter upper-cased, each followed by a blank
  bool LocalOnly = false;       // "/L" anywhere: the port is never opened
  bool DrainSkip = false;       // "/L" exactly as the first or second parameter
  std::string LogName;          // AUDIT<first parameter>.TXT
  std::vector<std::string> Parameters;  // as typed
};

NodeCommandLine ParseCommandLine(const std::vector<std::string>& parameters);

// The running node's values, set once at start-up.
extern int16_t NodeNumber;
extern std::string NodeSuffix;
extern std::string CommandTail;
extern bool LocalOnly;
void SetNodeCommandLine(const NodeCommandLine& line);
const NodeCommandLine& ThisNodeCommandLine();

// True when the switch text occurs anywhere in CommandTail ("/M" is found in "/MU").
bool HasSwitch(const std::string& text);
// Parameter n (1-based) upper-cased, or empty.
std::string ParameterUpper(int n);

}  // namespace zun
