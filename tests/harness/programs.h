// Where the tests and the benchmarks find the programs of this build, and a free port
// for one that must be told its port before it starts.
#pragma once
#include <string>

namespace zun {

std::string BinaryPath(const std::string& relative);  // inside the build tree
// A free TCP port on 127.0.0.1 (bound once and released). Only for a program that must
// be given its port up front; one that reports the port it took is given port 0.
int FreePort();

}  // namespace zun
