// BOARD.INI for the sysop, as zuncnf is for the node configuration: one key read or
// set, the file checked by the readers of the features that own its sections
// ([board], the networks' [ftn], [uplink ...] and [area ...], offline mail's [qwk])
// before anything is written. Comments and the order of lines stay.
#pragma once
#include <string>

namespace zun {

// The value of KEY in [SECTION]; false with a message when either is not there.
bool GetBoardSetting(const std::string& path, const std::string& section, const std::string& key,
                     std::string& value, std::string& error);
// Sets KEY in [SECTION] (added when missing) and saves the file, owner-only, only when
// every reader takes the whole new text; false with the reader's message otherwise.
bool SetBoardSetting(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value, std::string& error);
// The checks SetBoardSetting makes, on a whole text.
bool CheckBoardSettingsText(const std::string& text, std::string& error);

}  // namespace zun
