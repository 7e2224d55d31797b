// The new-user questionnaire: fills Name, From, Phone, DOB, Computer, Option2 and
// Password of CurrentUser, round after round until the caller confirms the summary.
#pragma once

namespace zun {

void AskNewUserQuestions();

}  // namespace zun
