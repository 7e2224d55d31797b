// Keeping the typed echo off the status line.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/video.h"
#include "term/input_internal.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {

void KeepCursorOffStatusLine() {
  // The caller's line is drawn even before the login knows them (typed at the name).
  if (!ScrollOffStatusLines(false)) return;
  ShowStatusLine(NodeSuffix + "  " + CurrentUser.Name + " From: " + CurrentUser.From +
                 "  Comp: " + CurrentUser.Computer);
}

}  // namespace zun
