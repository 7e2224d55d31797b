// The two sysop lines under the session window (row 24: status, row 25: info) and the
// positioned writes they are made with.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kStatusTextWidth = 60;
constexpr size_t kMaxWriteAt = 80;

std::string last_status_text;

// The second parameter "CON" sends positioned writes through the console channel, so
// a program watching the console output sees them too.
bool WritesThroughConsole() { return ParameterUpper(2) == "CON"; }

uint8_t StatusAttribute() {
  return MakeAttribute(NodeConfig.StatusColour, NodeConfig.StatusBackground);
}

void WriteAtThroughConsole(int row, int col, const std::string& text, uint8_t attr) {
  // Never up to the screen's last cell: writing there would scroll the whole screen.
  int room = (row == kInfoRow ? 80 : 81) - col;
  std::string shown = Cut(text, room > 0 ? size_t(room) : 0);
  CrtTextColor(attr % 16);
  CrtTextBackground(attr / 16);
  CrtWindow(1, 1, kScreenRows, kScreenCols);
  CrtGotoXY(col, row);
  WriteLocal(shown);
  int cursor_row = CursorRow();
  int cursor_col = CursorCol();
  CrtTextColor(NodeConfig.TextColour);
  CrtTextBackground(NodeConfig.TextBackground);
  CrtWindow(1, 1, kLastSessionRow, kScreenCols);
  SetCursorPosition(cursor_row, cursor_col);
}

std::string Indicator(bool on, const char* text) { return on ? text : "     "; }

// The two-digit year of a date whose characters 7-8 hold it; 0 when they do not.
long YearOf(const std::string& date) {
  if (date.size() < 7) return 0;
  return ParseDecimal(date.substr(6, 2));
}

}  // namespace

int CallerAge(const std::string& birth_date) {
  long years = (YearOf(DateStr()) - YearOf(birth_date)) % 100;
  return int(years < 0 ? years + 100 : years);
}

namespace {

void RefreshWithLead(const std::string& lead) {
  if (UserNumber == 0) {
    ShowStatusLine("User logging in...");
    ShowInfoLine("");
    return;
  }
  const UserRecord& u = CurrentUser;
  ShowStatusLine(lead + "  " + u.Name + " From: " + u.From + "  Comp: " + u.Computer);
  ShowInfoLine(u.Phone + "  Age:" + std::to_string(CallerAge(u.DOB)) + "  S=" + std::to_string(u.SecLevel) +
               "  UL=" + std::to_string(u.Uploads) + "  DL=" + std::to_string(u.Downloads));
}

}  // namespace

void WriteAt(int row, int col, const std::string& text, uint8_t attr) {
  if (WritesThroughConsole()) {
    WriteAtThroughConsole(row, col, text, attr);
    return;
  }
  WriteDirect(row, col, Cut(text, kMaxWriteAt), attr);
}

void ShowStatusLine(const std::string& text) {
  last_status_text = Cut(text, 80);
  std::string line = Cut(text, kStatusTextWidth);
  line += Blanks(int(kStatusTextWidth - line.size()));
  line += Indicator(NodeState.PrinterToggle, "Prnt ");
  line += Indicator(NodeState.KeyboardLock, "Kybd ");
  line += Indicator(NodeState.AlarmToggle, "Beep ");
  line += Indicator(NodeState.AvailableToggle, "Avail");
  WriteAt(kStatusRow, 1, line, StatusAttribute());
}

void RedrawStatusLine() { ShowStatusLine(last_status_text); }

void FlipStatusToggle(bool& toggle) {
  toggle = !toggle;
  RedrawStatusLine();
}

void ShowInfoLine(const std::string& text, uint8_t /*colour: the status colours always win*/) {
  WriteAt(kInfoRow, 1, text + Blanks(80), StatusAttribute());
}

void RefreshStatusLines() { RefreshWithLead(NodeSuffix); }

void RefreshStatusLinesWithNumber() { RefreshWithLead(std::to_string(NodeNumber)); }

}  // namespace zun
