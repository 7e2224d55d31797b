#include "messages/header_lines.h"

#include "messages/messages.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kNumberPrompt = 125;
constexpr int kToPrompt = 126;
constexpr int kFromPrompt = 127;
constexpr int kSubjectPrompt = 128;
constexpr int kReplyToPrompt = 129;
constexpr int kPrivatePrompt = 130;
constexpr int kReceivedPrompt = 131;

constexpr int kNumberWidth = 25;  // the date starts behind the number padded to this
constexpr int kNameWidth = 34;    // the marks start behind a value padded to this

std::string PaddedTo(const std::string& text, int width) {
  int missing = width - int(text.size());
  return text + (missing > 0 ? Blanks(missing) : "");
}

// The label and the value, and the mark behind the padded value when it applies.
std::string HeaderLine(int prompt, const std::string& value, bool marked, int mark_prompt,
                       const std::string& mark_value = "") {
  if (!marked) return GetPrompt(prompt) + " " + value;
  return GetPrompt(prompt) + " " + PaddedTo(value, kNameWidth) + GetPrompt(mark_prompt) + mark_value;
}

}  // namespace

std::array<std::string, 4> MessageHeaderLines(const MessageHeader& h) {
  return {GetPrompt(kNumberPrompt) + " " + PaddedTo(std::to_string(h.Number), kNumberWidth) + h.Date + " (" +
              Cut(h.Time, 5) + ")",
          HeaderLine(kToPrompt, ProperName(h.To), h.ReplyTo != 0, kReplyToPrompt, std::to_string(h.ReplyTo)),
          HeaderLine(kFromPrompt, ProperName(h.From), IsPrivateStatus(h.Status), kPrivatePrompt),
          HeaderLine(kSubjectPrompt, h.Subject, h.Received != 0, kReceivedPrompt)};
}

}  // namespace zun
