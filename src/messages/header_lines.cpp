#include "messages/header_lines.h"

#include "messages/messages.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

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
  return {GetPrompt(kHeaderNumberPrompt) + " " + PaddedTo(std::to_string(h.Number), kNumberWidth) + h.Date + " (" +
              Cut(h.Time, 5) + ")",
          HeaderLine(kHeaderToPrompt, ProperName(h.To), h.ReplyTo != 0, kHeaderReplyToPrompt, std::to_string(h.ReplyTo)),
          HeaderLine(kHeaderFromPrompt, ProperName(h.From), IsPrivateStatus(h.Status), kHeaderPrivatePrompt),
          HeaderLine(kHeaderSubjectPrompt, h.Subject, h.Received != 0, kHeaderReceivedPrompt)};
}

}  // namespace zun
