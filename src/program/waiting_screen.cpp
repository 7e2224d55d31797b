#include "program/waiting_screen.h"

#include "node/node.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "pc/window.h"
#include "term/term.h"

namespace zun {
namespace {

const char* const kItemTexts[kMenuItems] = {
    " Local sysop login     ", " Local user login      ", " Exit with phone busy  ",
    " Exit with line open   ", " Alarm Toggle     (F1) ", " Available Toggle (F2) ",
    " Printer Toggle   (F3) ", " Sysop Maintenance     ", " BBS Configuration     ",
    " Communications Prog.  ", " Other Program #1      ", " Other Program #2      ",
};

constexpr char kSingleHorizontal = char(0xC4);
constexpr char kDoubleHorizontal = char(0xCD);
constexpr char kDoubleVertical = char(0xBA);
constexpr char kSingleVertical = char(0xB3);

const int kBoxDividers[] = {25, 36, 47, 57, 65, 77};

void DrawBox(uint8_t attr) {
  // Rows 21-23: a single-line box across the screen, divided into fields.
  std::string top(78, kSingleHorizontal), bottom(78, kSingleHorizontal);
  WriteDirect(21, 2, top, attr);
  WriteDirect(23, 2, bottom, attr);
  for (int col : kBoxDividers) {
    WriteDirect(21, col, std::string(1, char(0xC2)), attr);
    WriteDirect(22, col, std::string(1, kSingleVertical), attr);
    WriteDirect(23, col, std::string(1, char(0xC1)), attr);
  }
}

std::string CentredFrom(int centre, const std::string& text, int* col) {
  *col = centre - int((text.size() + 1) / 2);
  if (*col < 2) *col = 2;
  return text;
}

}  // namespace

WaitingColours ChooseWaitingColours() {
  WaitingColours c;
  c.normal = HasSwitch("/M") ? MakeAttribute(15, 0) : MakeAttribute(15, 1);
  bool monochrome_config = NodeConfig.TextColour == 7 && NodeConfig.TextBackground == 0 &&
                           NodeConfig.StatusColour == 0 && NodeConfig.StatusBackground == 7;
  c.highlight = monochrome_config ? MakeAttribute(0, 7) : MakeAttribute(1, 7);
  return c;
}

void DrawMenuItem(const WaitingColours& colours, int item, bool selected) {
  WriteDirect(5 + item, 3, kItemTexts[item - 1], selected ? colours.highlight : colours.normal);
}

void DrawBanner(const WaitingColours& colours) {
  std::string banner = " ZUN-PC Bulletin Board System  Version 2.0  -  Use the arrow keys and Enter ";
  WriteDirect(24, 2, banner + std::string(78 - banner.size(), ' '), colours.highlight);
}

void DrawState(const WaitingColours& colours, const std::string& text) {
  std::string field = text;
  field.resize(21, ' ');
  WriteDirect(22, 3, field, colours.normal);
}

void DrawDate(const WaitingColours& colours) { WriteDirect(22, 27, DateStr(), colours.normal); }
void DrawTime(const WaitingColours& colours) { WriteDirect(22, 38, TimeStr(), colours.normal); }

void DrawIndicators(const WaitingColours& colours) {
  WriteDirect(22, 49, NodeState.PrinterToggle ? "Printer" : std::string(7, kDoubleHorizontal), colours.normal);
  WriteDirect(22, 59, NodeState.AlarmToggle ? "Alarm" : std::string(5, kDoubleHorizontal), colours.normal);
  WriteDirect(22, 67, NodeState.AvailableToggle ? "Available" : std::string(9, kDoubleHorizontal),
              colours.normal);
  WriteDirect(22, 78, std::string(2, kDoubleHorizontal), colours.normal);
}

void DrawWaitingScreen(const WaitingColours& colours, int selected_item) {
  int fg = colours.normal & 0x0F, bg = (colours.normal >> 4) & 0x07;
  OpenWindow(1, 1, 25, 80, fg, bg, FrameStyle::kSingle);
  for (int row = 2; row <= 24; ++row) WriteDirect(row, 80, std::string(1, kDoubleVertical), colours.normal);
  WriteDirect(2, 2, "Version 2.0   Compiled 07/19/89", colours.normal);
  int col = 0;
  std::string name = CentredFrom(40, NodeConfig.SystemName, &col);
  WriteDirect(3, col, name, colours.normal);
  WriteDirect(4, 1, std::string(26, kSingleHorizontal), colours.normal);
  WriteDirect(19, 1, std::string(26, kSingleHorizontal), colours.normal);
  for (int item = 1; item <= kMenuItems; ++item) DrawMenuItem(colours, item, item == selected_item);
  std::string caller = "Last Caller: " + NodeState.LastCaller + " on " + NodeState.LastCallDate + " at " +
                       NodeState.LastCallTime;
  int values = int(NodeState.LastCaller.size() + NodeState.LastCallDate.size() + NodeState.LastCallTime.size());
  int caller_col = 29 - (values + 1) / 2;
  WriteDirect(20, caller_col < 2 ? 2 : caller_col, caller, colours.normal);
  DrawBox(colours.normal);
  DrawDate(colours);
  DrawTime(colours);
  DrawIndicators(colours);
  DrawBanner(colours);
  // The slide area is a framed window of its own, rows 4-19, columns 27-80.
  OpenWindow(4, 27, 16, 54, fg, bg, FrameStyle::kSingle);
}

void BlankWaitingScreen() { SetRectAttribute({1, 1, 25, 80}, 0x00); }

void RestoreWaitingScreen(const WaitingColours& colours, int selected_item) {
  SetRectAttribute({1, 1, 25, 80}, colours.normal);
  DrawMenuItem(colours, selected_item, true);
  DrawBanner(colours);
}

void CloseWaitingScreen() { CloseAllWindows(); }

}  // namespace zun
