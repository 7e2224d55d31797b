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

// Gives the lower layers what they call upward: the sysop's key table to InputLine,
// the save refusal to SaveUser, the command loop's LoadMenu to the MENU statement. The
// node's start does it, and so does every test that runs node code.
void ConnectLayers();

}  // namespace zun
