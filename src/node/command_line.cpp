#include "node/command_line.h"

#include "shared/text.h"

namespace zun {

int16_t NodeNumber = 1;
std::string NodeSuffix = "1";
std::string CommandTail;
bool LocalOnly = false;

namespace {
NodeCommandLine current;
}

NodeCommandLine ParseCommandLine(const std::vector<std::string>& parameters) {
  NodeCommandLine line;
  line.Parameters = parameters;
  std::string first = parameters.empty() ? "" : parameters[0];
  bool valid = false;
  long number = ParseDecimal(first, &valid);
  if (!valid || number < -32768 || number > 32767) number = 0;
  // A missing, invalid or zero number leaves node 1 with suffix "1".
  if (number != 0) {
    line.NodeNumber = int16_t(number);
    line.NodeSuffix = Cut(first, 3);
  }
  for (const std::string& p : parameters) line.CommandTail += UpperStr(p) + " ";
  line.CommandTail = Cut(line.CommandTail, 80);
  line.LocalOnly = line.CommandTail.find("/L") != std::string::npos;
  for (size_t i = 0; i < parameters.size() && i < 2; ++i)
    if (parameters[i] == "/L" || parameters[i] == "/l") line.DrainSkip = true;
  // The log is named from the first parameter as typed; one that holds a path separator
  // or a drive colon (such as "/L") could not name a file here, so the suffix stands in.
  std::string log_part = parameters.empty() ? "1" : first;
  if (log_part.find_first_of("\\/:") != std::string::npos) log_part = line.NodeSuffix;
  line.LogName = "AUDIT" + log_part + ".TXT";
  return line;
}

void SetNodeCommandLine(const NodeCommandLine& line) {
  current = line;
  NodeNumber = line.NodeNumber;
  NodeSuffix = line.NodeSuffix;
  CommandTail = line.CommandTail;
  LocalOnly = line.LocalOnly;
}

const NodeCommandLine& ThisNodeCommandLine() { return current; }

bool HasSwitch(const std::string& text) { return CommandTail.find(text) != std::string::npos; }

std::string ParameterUpper(int n) {
  if (n < 1 || size_t(n) > current.Parameters.size()) return "";
  return UpperStr(current.Parameters[size_t(n) - 1]);
}

}  // namespace zun
