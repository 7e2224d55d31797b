// What the caller benchmarks share: the benchmark caller's login up to the menu, on the
// tests' TcpCaller (it reads in blocks of 64 KiB, so its own reading costs little beside
// the node's output), and the figures of a set of runs.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "caller/tcp_caller.h"
#include "harness/node_harness.h"

namespace zun {

using BenchClock = std::chrono::steady_clock;

// Logs the caller in (graphics N, name, password) and answers every pause or More
// prompt of the login steps, up to the first menu prompt. False with the reason on
// stderr.
bool LogInToMenu(TcpCaller& caller, NodeRun& node, const std::string& name, const std::string& password);

// The median, smallest and largest of a set of figures, and a percentile.
double Median(std::vector<double> values);
double Percentile(std::vector<double> values, double fraction);
double Smallest(const std::vector<double>& values);
double Largest(const std::vector<double>& values);

}  // namespace zun
