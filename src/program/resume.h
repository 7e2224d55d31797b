// Taking a caller back after an outside program: what USER<suffix>.OUT handed over.
#pragma once
#include <string>

namespace zun {

// What a caller handed to an outside program left in USER<suffix>.OUT, for the login.
struct ResumeInfoRecord {
  std::string UserNumber = "0";  // "0": no resumed session
  std::string PromptFile;
  std::string MenuFile;
  int LeftMinute = 0;            // minute of the day the caller left
};
extern ResumeInfoRecord ResumeInfo;

// Takes a caller back from USER<suffix>.OUT; false when there is no such file.
bool Resume();

}  // namespace zun
