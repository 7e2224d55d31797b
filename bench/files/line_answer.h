// The straight transfer's line side: zunline runs this benchmark program again in its
// answering mode, which answers the call as a node would (RING, ATA, CONNECT), tells
// the caller with a marker line, and then becomes the protocol program.
#pragma once
#include <string>

namespace zun {

constexpr const char* kAnswerThenRun = "--answer-then-run";
constexpr const char* kAnsweredMarker = "ANSWERED\r\n";

// Standard input and output are the modem: waits for RING, sends ATA, waits for the
// CONNECT line, sends the marker to the caller and executes argv. Reads one byte at a
// time, so nothing the caller sends after the marker is taken from the program.
// Returns only when that fails: the exit code.
int AnswerThenRun(char** argv);

}  // namespace zun
