// The line socket: how a UART (the node's serial port, zunline, a test peer) talks to
// its modem in zunmodem.
//
// One Unix stream socket per line. zunmodem binds and listens at the line's PATH; the
// UART side connects as the client. When a second client connects, the newest wins and
// the older connection is closed. When a client goes away the modem keeps its last
// DTR/RTS state, as a real modem keeps seeing the UART's last MCR.
//
// A new client's first 'C' is taken as the UART's MCR like any later one: a client
// that says DTR is low hangs up a call under &D2, as a PC whose program drops DTR
// would. A program that restarts during a call (the node between two runs) should
// therefore connect when it knows its MCR, and send DTR high if it keeps the line.
//
// Frames, both directions: 1 byte type, 2 bytes little-endian payload length, payload.
// A receiver skips frames of unknown type by their length, and frames of a known type
// whose payload has the wrong length.
//   'D' (0x44) data, 1..65535 bytes, 8-bit clean. Client->modem: bytes the UART
//       transmitted. Modem->client: bytes for the UART to receive.
//   'C' (0x43) client->modem, 1 byte: the UART's modem-control outputs, laid out as
//       the 8250 MCR: bit0 DTR, bit1 RTS, bit2 OUT1, bit3 OUT2. Sent right after
//       connecting and on every change.
//   'S' (0x53) modem->client, 1 byte, laid out as the upper nibble of the 8250 MSR:
//       bit4 CTS, bit5 DSR, bit6 RI, bit7 DCD (bits 0-3 zero). Sent right after a
//       client connects and on every change.
//   'L' (0x4C) client->modem, 7 bytes: speed in bps (4 bytes little-endian), data
//       bits (5-8), parity letter ('N','E','O','M','S'), stop bits (1 or 2). Sent
//       right after connecting and whenever the UART's divisor or LCR changes.
//   'T' (0x54) client->modem, 1 byte: 1 while a transfer protocol program runs on the
//       line, 0 when it has ended. The modem bank then passes the caller's bytes
//       untouched both ways (no character set translation). Sent after the bytes that
//       precede the program, so the switch falls between the right two bytes.
//   'N' (0x4E) client->modem, 1 byte: something the program on the line did that the
//       modem bank acts on, after the bytes that precede it: 1 the login asks for the
//       caller's name (a client that sent a name with its call has it typed there), 2
//       a login failed (the caller gave a wrong password too often). The program
//       never learns where the caller came from; the modem bank knows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zun {

constexpr uint8_t kLineFrameData = 'D';
constexpr uint8_t kLineFrameControl = 'C';
constexpr uint8_t kLineFrameStatus = 'S';
constexpr uint8_t kLineFrameSettings = 'L';
constexpr uint8_t kLineFrameTransfer = 'T';
constexpr uint8_t kLineFrameNodeEvent = 'N';

// 'N' payloads.
enum class NodeEvent : uint8_t { kNamePrompt = 1, kLoginFailed = 2 };

constexpr size_t kLineFrameHeaderBytes = 3;
constexpr size_t kLineMaxPayloadBytes = 65535;
constexpr size_t kLineSettingsBytes = 7;

// 'C' payload bits (8250 MCR).
constexpr uint8_t kMcrDtrMask = 0x01;
constexpr uint8_t kMcrRtsMask = 0x02;
constexpr uint8_t kMcrOut1Mask = 0x04;
constexpr uint8_t kMcrOut2Mask = 0x08;

// 'S' payload bits (8250 MSR upper nibble).
constexpr uint8_t kMsrCtsMask = 0x10;
constexpr uint8_t kMsrDsrMask = 0x20;
constexpr uint8_t kMsrRiMask = 0x40;
constexpr uint8_t kMsrDcdMask = 0x80;

struct LineSettings {
  uint32_t speed_bps = 2400;
  uint8_t data_bits = 8;
  char parity = 'N';
  uint8_t stop_bits = 1;
};

enum class LineEventKind { kData, kControl, kStatus, kSettings, kTransfer, kNode };

// One decoded frame of a known type.
struct LineEvent {
  LineEventKind kind = LineEventKind::kData;
  std::string data;      // Data
  uint8_t lines = 0;     // Control (MCR bits) or Status (MSR bits)
  bool transfer = false; // Transfer: a transfer program runs
  uint8_t node_event = 0; // Node: a NodeEvent (unknown values are passed on to be ignored)
  LineSettings settings; // Settings
};

// Frame builders: append to out. Data longer than one frame holds is split into
// several frames; empty data appends nothing.
void AppendDataFrames(std::string& out, const void* bytes, size_t count);
void AppendControlFrame(std::string& out, uint8_t mcr);
void AppendStatusFrame(std::string& out, uint8_t msr);
void AppendSettingsFrame(std::string& out, const LineSettings& settings);
void AppendTransferFrame(std::string& out, bool running);
void AppendNodeEventFrame(std::string& out, NodeEvent event);

// Reassembles frames from a byte stream that arrives in pieces of any size.
struct LineDecoder {
  std::string pending;  // bytes received and not yet consumed
  size_t consumed = 0;  // leading bytes of pending already decoded
};

// Adds received bytes.
void FeedLineDecoder(LineDecoder& decoder, const void* bytes, size_t count);
// Takes the next complete frame of a known type into event; false when no complete
// frame is left. Unknown and malformed frames are skipped on the way.
bool TakeLineEvent(LineDecoder& decoder, LineEvent& event);

// Settings payload, for tools that build frames by hand.
void PutLineSettings(uint8_t* p, const LineSettings& settings);
LineSettings GetLineSettings(const uint8_t* p);

}  // namespace zun
