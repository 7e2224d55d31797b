// The host backends of a serial port (one per file).
#pragma once
#include <memory>
#include <string>

#include "pc/com_backend.h"

namespace zun {

// A zunmodem line socket at path (line_backend.cpp).
std::unique_ptr<ComBackend> MakeLineBackend(const std::string& path);
// A tty device through termios (serial_backend.cpp).
std::unique_ptr<ComBackend> MakeSerialBackend(const std::string& device);

}  // namespace zun
