// Start-up of the node program and its main cycle.
#pragma once
#include <string>
#include <vector>

namespace zun {

// Runs the node: start-up, then one cycle per call, for ever. Every way out ends the
// program through EndNode or the platform's exit.
[[noreturn]] void RunNode(const std::vector<std::string>& parameters);
// The splash screen shown from start-up until the waiting screen replaces it.
void ShowSplashScreen();

}  // namespace zun
