#pragma once
// [editor] of BOARD.INI: whether callers with ANSI graphics may write with the
// full-screen editor. A board without the section (every board made before it) keeps
// the line editor alone.

#include <string>

#include "shared/board_settings.h"

namespace zun {

struct EditorSettings {
  bool full_screen = false;
};

bool ReadEditorSettings(const Settings& settings, EditorSettings& out, std::string& error);

}  // namespace zun
