// The headless screen: dumps of video memory to files for tests and monitoring.
// ZUN_SCREEN names the text dump (render_text.h's form), ZUN_SCREEN_ATTR the attribute
// dump. Each dump is written to a new file and renamed over the old one, so a reader
// never sees half a screen.
#pragma once
#include <string>

#include "pc/video.h"

namespace zun {

// Where the dumps go; an empty path writes none. Replaces earlier settings.
void StartScreenDump(const std::string& text_path, const std::string& attr_path);
// The paths from ZUN_SCREEN and ZUN_SCREEN_ATTR.
void StartScreenDumpFromEnvironment();
bool ScreenDumpActive();
// Writes the dumps of the snapshot unless that screen was dumped already.
void WriteScreenDump(const ScreenSnapshot& snap);

}  // namespace zun
