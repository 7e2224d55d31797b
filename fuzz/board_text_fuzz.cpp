// The sysop's text files a node reads: the prompt file (ZUN1.TXT), SLIDE.TXT of the
// waiting screen and a level file (TEXT\<level>.LEV). Every prompt fits the table,
// the slide show always names a slide it has, and the level file gives a minute count
// in range; the node keeps running or ends through its one exit path.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_node.h"
#include "program/login_steps.h"
#include "program/waiting_screen.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = InputParts(data, size, 3);
  FuzzNode node;
  WriteScratchFile("ZUN1.TXT", parts[0]);
  WriteScratchFile("SLIDE.TXT", parts[1]);
  std::filesystem::create_directory("TEXT");
  WriteScratchFile("TEXT/20.LEV", parts[2]);
  try {
    LoadPrompts("ZUN1.TXT");
    for (int k = 0; k <= kPromptCount + 1; ++k) GetPrompt(k);
    LoadSlides();
    WaitingColours colours = ChooseWaitingColours();
    DrawWaitingScreen(colours, 1);
    ShowFirstSlide(colours);
    for (int k = 0; k < 8; ++k) ShowNextSlide(colours);
    CloseWaitingScreen();
    CurrentUser.SecLevel = 20;
    CurrentUser.LastCall = "01-01-80";
    LevelFileStep();
  } catch (const NodeEnded&) {
  }
  return 0;
}
