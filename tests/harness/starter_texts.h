// The starter board's fixed texts that end-to-end callers wait for.
#pragma once

namespace zun {
namespace starter_texts {

constexpr const char* kGraphicsPrompt = "Would you like ANSI colour? (Y/N):";
constexpr const char* kNamePrompt = "Enter your first and last name:";
constexpr const char* kPasswordPrompt = "Enter your password:";
constexpr const char* kPausePrompt = "Press any key to continue...";
constexpr const char* kMorePrompt = "More: Enter=next page";
constexpr const char* kMenuPrompt = " - Command? ";

}  // namespace starter_texts
}  // namespace zun
