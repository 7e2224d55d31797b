// A board for the login tests and a console session driven prompt by prompt: prompt k
// of the board's prompt file reads "<k>", so a test waits for "<15>" before typing a
// name; callers are put into ZUN.USR and Users.Idx and read back from there.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "caller/wait_until.h"
#include "harness/node_harness.h"
#include "harness/sample_callers.h"
#include "shared/scramble.h"

namespace zun {
namespace login_test {

// ZUN_CLOCK's day, and the day before, as the node writes dates.
constexpr const char* kToday = "01-02-90";
constexpr const char* kYesterday = "01-01-90";
constexpr const char* kNoon = "1990-01-02T12:00:00";

// The emulated clock from the given moment, four times as fast as real time: the
// node's fixed delays shrink, and a test still ends well inside the clock's minute.
inline std::map<std::string, std::string> ClockAt(const std::string& iso = kNoon) {
  return {{"ZUN_CLOCK", iso}, {"ZUN_CLOCK_RATE", "4"}};
}

inline std::string PromptFile(const std::map<int, std::string>& wording = {}) {
  std::string text;
  for (int k = 1; k <= 120; ++k) {
    auto it = wording.find(k);
    text += (it != wording.end() ? it->second : "<" + std::to_string(k) + ">") + "\r\n";
  }
  return text;
}

// Key G in columns 1-9, code 14 right-aligned in 10-12, level 0 in 14-18, text from 21.
constexpr const char* kLogOffSlot = "G         14     0  Goodbye";

// A starter board's configuration with the login's settings fixed, the files a login
// needs and nothing else (no text files, no callers), whatever the starter board holds.
inline void MakeLoginBoard(const BoardDir& dir) {
  dir.MakeStarterBoard(1);
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
    if (entry.path().extension() != ".CNF") fs::remove_all(entry.path());
  fs::create_directory(dir.File("TEXT"));
  std::vector<std::string> settings = {
      "NewUsersAllowed = 1", "SysopPassword = \"NONE\"", "LocalUserPassword = \"NONE\"",
      "ExitPassword = \"NONE\"", "TextDirectory = \"TEXT\"", "MinLogonSpeed = 300",
      "MinLogonLevel = 5", "PasswordLevel = 10", "NewUserLevel = 10", "ModemSpeed = 19200"};
  for (int k = 1; k <= 4; ++k) settings.push_back("InbatCode" + std::to_string(k) + " = \"\"");
  for (int k = 1; k <= 20; ++k) {
    settings.push_back("LoginStep[" + std::to_string(k) + "] = \"\"");
    settings.push_back("LoginStepWhen[" + std::to_string(k) + "] = \"\"");
  }
  dir.SetConfig(1, settings);
  dir.Write("ZUN1.TXT", PromptFile());
  // One menu with one command: G, the log-off (code 14); message base 0 to start in.
  dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" + kLogOffSlot + "\r\n");
  dir.Write("M0.USR", "MAIN BOARD\r\n");
  dir.Write("M0.MES", "");
  dir.Write("M0.TXT", "");
  dir.Write("M0.LMR", std::string(100 * 4, '\0'));  // last-read pointers of records 0-99
  dir.Write("SLIDE.TXT", "");
  dir.Write("ZUN.USR", "");
  dir.Write("Users.Idx", "");
  dir.Write("Badnames.Idx", "");
}

inline UserRecord Caller(const std::string& name, const std::string& password, int16_t level,
                         const std::string& last_call = kYesterday) {
  UserRecord u = SampleCaller();
  u.Name = name;
  u.From = "WARWICK, RI";
  u.Phone = "(401)555-1212";
  u.Computer = "AMIGA";
  u.FirstCall = "06-01-89";
  u.Password = Scramble(password, PasswordKey);
  u.LastCall = last_call;
  u.SecLevel = level;
  u.Calls = 4;
  u.CurrentBase = "AN";
  u.TimeLeft = 30;
  return u;
}

inline UserRecord ReadCaller(const BoardDir& dir, int number) {
  if (RecordCount(dir) < number) {
    ADD_FAILURE() << "ZUN.USR has no record " << number;
    return {};
  }
  return UserOnDisk(dir, number);
}

// Replaces record `number` of ZUN.USR.
inline void WriteCaller(const BoardDir& dir, int number, const UserRecord& u) {
  std::string file = dir.Read("ZUN.USR");
  file.replace(size_t(number - 1) * kUserRecordSize, kUserRecordSize, PackedUser(u));
  dir.Write("ZUN.USR", file);
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits until the screen shows the text at least `times` times.
inline bool WaitForCount(const NodeRun& node, const std::string& text, size_t times, int timeout_ms = 5000) {
  return WaitUntil([&] { return Count(node.Screen(), text) >= times; }, timeout_ms);
}

// Types the line (and Enter) once the screen shows the prompt `times` times.
inline bool Answer(NodeRun& node, const std::string& prompt, const std::string& line, size_t times = 1) {
  if (!WaitForCount(node, prompt, times)) {
    ADD_FAILURE() << "no \"" << prompt << "\" (x" << times << ") on the screen:\n" << node.Screen();
    return false;
  }
  node.Keys(line + "\r");
  return true;
}

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The caller is at the prompt: the last line of the session window (rows 1-23) that
// holds anything ends with it, so nothing has been typed after it yet. Unlike a count
// of texts on the screen, this also holds for a question asked again after earlier
// ones scrolled away.
inline bool AtPrompt(const NodeRun& node, const std::string& prompt) {
  std::string last;
  for (int row = 1; row <= 23; ++row) {
    std::string line = TrimRight(node.Row(row));
    if (!line.empty()) last = line;
  }
  std::string want = TrimRight(prompt);
  return last.size() >= want.size() && last.compare(last.size() - want.size(), want.size(), want) == 0;
}

// Types the line (and Enter) once the caller is at the prompt.
inline bool Reply(NodeRun& node, const std::string& prompt, const std::string& line, int timeout_ms = 5000) {
  if (!WaitUntil([&] { return AtPrompt(node, prompt); }, timeout_ms)) {
    ADD_FAILURE() << "not at \"" << prompt << "\":\n" << node.Screen();
    return false;
  }
  node.Keys(line + "\r");
  return true;
}

// The screen row that starts with the text, without its trailing blanks; empty if none.
inline std::string RowStartingWith(const NodeRun& node, const std::string& start) {
  for (int row = 1; row <= 25; ++row) {
    std::string line = TrimRight(node.Row(row));
    if (line.compare(0, start.size(), start) == 0) return line;
  }
  return "";
}

// The waiting screen's first two choices: the local sysop login, the local user login.
inline bool StartSysopLogin(NodeRun& node) {
  if (!node.WaitForText("Ready for calls")) return false;
  node.Keys("\r");
  return true;
}
inline bool StartUserLogin(NodeRun& node) {
  if (!node.WaitForText("Ready for calls")) return false;
  node.Keys("\x1b[B\r");
  return true;
}

// The menu prompt after a login: prompt 28, the minutes left, prompt 29, the base.
inline std::string MenuPrompt(int minutes_left) {
  return "<28>" + std::to_string(minutes_left) + "<29>MAIN BOARD<30>";
}
inline bool AtMenu(NodeRun& node) { return node.WaitForText("<29>MAIN BOARD<30>"); }

// Logs off at the menu; the node is back at the waiting screen, where the caller shows
// as the last caller.
inline bool LogOff(NodeRun& node, const std::string& name) {
  return Reply(node, "<30>", "G") && node.WaitForText("Last Caller: " + name);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace login_test
}  // namespace zun
