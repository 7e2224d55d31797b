// Starting COMMAND.COM's programs as host processes and waiting for them: on the host
// terminal (in its foreground), or with stdin and stdout bridged to the caller's line.
#pragma once
#include <string>
#include <vector>

#include "pc/command_com.h"

namespace zun {

struct ChildProcess {
  int pid = -1;
  int io_fd = -1;    // on a line: our end of the child's stdin and stdout
  int err_fd = -1;   // on a line: the read end of the child's stderr
  int exit_fd = -1;  // readable once the child ended (-1: waitpid is polled)
  bool foreground = false;  // on the host terminal, holding its foreground
};

// Starts argv[0] (a path, or a name looked up on PATH) in a process group of its own.
// on_line: stdin and stdout a socket pair, stderr a pipe; otherwise the program gets
// the node's descriptors 0-2 and, when they are the controlling terminal, the
// terminal's foreground. False with the DOS error number when it cannot be started.
bool StartChild(const std::vector<std::string>& argv, bool on_line, ChildProcess& child,
                int* dos_error);

// Waits for a child on the host terminal and takes the terminal back; its exit code.
int WaitForChild(ChildProcess& child);

// Bridges a child started on_line to the line until it ends; its exit code.
int BridgeChild(ChildProcess& child, const ChildLine& line);

// 128 + n for a child ended by signal n.
int ExitCodeOfStatus(int status);

}  // namespace zun
