// The UART end of a line socket (see line_protocol.h): connect to a zunmodem line,
// send data, modem-control outputs and line settings, receive data and modem status.
//
// Sends block until the whole frame is written (they never raise SIGPIPE). Receiving
// waits at most the given time, so a caller may also poll() the fd itself and call
// LineReceive with timeout 0 when it is readable. One thread may send while another
// receives; two threads must not send at once.
#pragma once
#include <string>
#include <vector>

#include "lineproto/line_protocol.h"
#include "lineproto/line_tls.h"

namespace zun {

struct LineClient {
  int fd = -1;
  LineDecoder decoder;
  TlsLineHandle tcp;  // a TCP line: fd is its local end (line_tls.h)
};

// Connects to the line at path (a Unix socket, or a TCP line tls:HOST:PORT/NAME with the
// key file ZUN_LINE_KEY names) and sends the initial 'C' (mcr) and 'L' (settings)
// frames the protocol asks for. On failure returns false with a readable reason.
bool LineConnect(LineClient& client, const std::string& path, uint8_t mcr,
                 const LineSettings& settings, std::string& error);
// ZUN_PACE=1: bytes move no faster than the line speeds, as on real wires. Then the
// connection holds few bytes in the kernel (LineConnect makes its send buffer small), so
// a program writing to a paced line is held back where it writes, as by a UART, and
// not seconds ahead of the line.
bool LinePacingWanted();
// Closes the connection (the modem keeps the last DTR/RTS it saw).
void LineClose(LineClient& client);
bool LineIsOpen(const LineClient& client);

// Each returns false when the connection is gone. Nothing here closes the fd on its
// own (another thread may be using it): the owner calls LineClose.
bool LineSendData(LineClient& client, const void* bytes, size_t count);
bool LineSendControl(LineClient& client, uint8_t mcr);
bool LineSendSettings(LineClient& client, const LineSettings& settings);
// Writes frames built with the Append* builders.
bool LineSendFrames(LineClient& client, const std::string& frames);

enum class LineReceiveResult { kEvents, kTimeout, kClosed };

// Waits up to timeout_ms real milliseconds (0: do not wait, negative: no limit) for
// bytes from the modem and appends every complete event to events. Events when at least one was
// added; Closed when the modem closed the connection (events already received are
// still appended); Timeout otherwise.
LineReceiveResult LineReceive(LineClient& client, std::vector<LineEvent>& events,
                              int timeout_ms);

}  // namespace zun
