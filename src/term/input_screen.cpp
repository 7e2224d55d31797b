// Keeping the typed echo off the status line.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/video.h"
#include "term/input_internal.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kStatusRow = 24;
constexpr int kLastSessionRow = 23;

}  // namespace

void KeepCursorOffStatusLine() {
  if (CursorRow() != kStatusRow) return;
  // On the session window's channel the empty line scrolls the window once.
  WriteLocal("\r\n");
  SetCursorPosition(kLastSessionRow, 1);
  ShowStatusLine(NodeSuffix + "  " + CurrentUser.Name + " From: " + CurrentUser.From +
                 "  Comp: " + CurrentUser.Computer);
}

}  // namespace zun
