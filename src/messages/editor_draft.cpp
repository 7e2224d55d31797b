// A message the caller did not finish in the full-screen editor (the carrier dropped,
// the time ran out, an idle log-off): kept in the caller's own settings file and offered
// at the next message entry in that base. It is never posted by itself.
#include <string>
#include <vector>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "shared/caller_settings.h"
#include "shared/settings_file.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr const char* kDraftSection = "draft";

std::string BoardDir() { return HostPath("C:\\"); }

// A line's value between bars, so its own leading and trailing blanks survive.
std::string Barred(const std::string& line) { return "|" + line + "|"; }
std::string Unbarred(const std::string& value) {
  return value.size() >= 2 && value.front() == '|' && value.back() == '|' ? value.substr(1, value.size() - 2) : value;
}

std::string LineKey(size_t k) { return "line" + std::to_string(k + 1); }

// A value is one line: CR and LF never reach the file (the text has been cleaned of
// them already; this is the file's own rule).
std::string OneLine(std::string value) {
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return value;
}

struct Draft {
  long base = -1;
  std::string to, from, subject;
  long status = kStatusPublic;
  long reply_to = 0;
  std::vector<std::string> lines;
};

bool LoadDraft(Draft& draft) {
  if (UserNumber < 1) return false;
  Settings settings;
  std::string error;
  if (!LoadCallerSettings(BoardDir(), UserNumber, settings, error)) {
    LogLine("The caller's settings file cannot be read: " + error);
    return false;
  }
  const SettingsSection* section = FindSection(settings, kDraftSection);
  if (!section) return false;
  long count = 0;
  for (const Setting& s : section->settings) {
    bool ok = true;
    if (s.key == "base") ok = SettingNumber(settings, s, 0, 0x7FFFFFFF, draft.base, error);
    if (s.key == "status") ok = SettingNumber(settings, s, 0, 255, draft.status, error);
    if (s.key == "reply_to") ok = SettingNumber(settings, s, 0, 0x7FFFFFFF, draft.reply_to, error);
    if (s.key == "lines") ok = SettingNumber(settings, s, 1, kMessageLineCount, count, error);
    if (s.key == "to") draft.to = Cut(Unbarred(s.value), kHeaderNameWidth);
    if (s.key == "from") draft.from = Cut(Unbarred(s.value), kHeaderNameWidth);
    if (s.key == "subject") draft.subject = Cut(Unbarred(s.value), kHeaderNameWidth);
    if (!ok) {
      LogLine("An unfinished message was not taken back: " + error);
      return false;
    }
  }
  for (long k = 0; k < count; ++k) {
    const Setting* line = FindSetting(*section, LineKey(size_t(k)));
    draft.lines.push_back(line ? Cut(Unbarred(line->value), kMessageLineWidth) : "");
  }
  return draft.base >= 0 && !draft.lines.empty();
}

}  // namespace

void KeepDraft(const std::vector<std::string>& lines) {
  if (UserNumber < 1 || lines.empty()) return;
  std::string path = CallerSettingsPath(BoardDir(), UserNumber);
  std::string text, error;
  if (!ReadSettingsText(path, text, error)) return;
  text = RemoveSectionFromText(text, kDraftSection);
  auto set = [&](const std::string& key, const std::string& value) {
    text = SetSettingInText(text, kDraftSection, key, OneLine(value));
  };
  set("base", std::to_string(CurrentBaseNumber));
  set("to", Barred(CurrentHeader.To));
  set("from", Barred(CurrentHeader.From));
  set("subject", Barred(CurrentHeader.Subject));
  set("status", std::to_string(CurrentHeader.Status));
  set("reply_to", std::to_string(CurrentHeader.ReplyTo));
  set("lines", std::to_string(lines.size()));
  for (size_t k = 0; k < lines.size(); ++k) set(LineKey(k), Barred(lines[k]));
  if (SaveSettingsText(path, text, error))
    LogLine("Unfinished message kept for the caller's next entry (" + std::to_string(lines.size()) + " lines)");
  else
    LogLine("The unfinished message could not be kept: " + error);
}

void ForgetDraft() {
  if (UserNumber < 1) return;
  std::string path = CallerSettingsPath(BoardDir(), UserNumber);
  std::string text, error;
  if (!ReadSettingsText(path, text, error) || text.empty()) return;
  std::string without = RemoveSectionFromText(text, kDraftSection);
  if (without != text) SaveSettingsText(path, without, error);
}

bool OfferDraft() {
  Draft draft;
  if (!ScreenEditorChosen() || !LoadDraft(draft) || draft.base != CurrentBaseNumber) return false;
  std::string answer =
      InputLine("Continue the message to " + ProperName(draft.to) + " you did not finish? (Y/N)");
  if (UpperStr(answer.substr(0, 1)) != "Y") {
    ForgetDraft();
    SendLine("The unfinished message is deleted.");
    return false;
  }
  CurrentHeader.To = draft.to;
  CurrentHeader.From = draft.from;
  CurrentHeader.Subject = draft.subject;
  CurrentHeader.Status = uint8_t(draft.status);
  CurrentHeader.ReplyTo = int32_t(draft.reply_to);
  RunScreenEditor(draft.lines);
  return true;
}

}  // namespace zun
