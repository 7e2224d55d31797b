// The actions of the sysop's login steps (NodeConfig LoginStep / LoginStepWhen).
#pragma once
#include <string>

namespace zun {

// F: the caller's level file <TextDirectory>\<SecLevel>.LEV: line 1 the day's minutes
// (taken on the first call of the day), the rest shown.
void LevelFileStep();
// C, D, E: the welcome file, framed by markers for a front-end program.
void WelcomeSection(const std::string& file);
// H: the caller's statistics.
void StatusSection();
// G: the mail step.
void MailSection();

}  // namespace zun
