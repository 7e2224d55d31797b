// Pieces of the text-file display shared between its files.
#pragma once
#include <string>

#include "pc/dosfs.h"

namespace zun {

// The line that, shown from a file, ends this node's session.
inline constexpr const char kRemoteLogoffLine[] = "123!!LOGOFF";

// The remote log-off: closes the file (deleting it when it is this node's message
// file), tells the caller, saves, logs, hangs up and ends the program.
[[noreturn]] void RemoteLogoff(DosTextReader& reader, const std::string& path);

}  // namespace zun
