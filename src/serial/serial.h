// The node's serial port driver: one port open at a time, driven by its own interrupt
// handler on an 8250-family UART. The handler queues received bytes and feeds queued
// output to the UART whenever its transmitter is empty; XON/XOFF flow control works
// both ways, CTS and DSR flow control on output.
//
// Start-up: ComConfigure (from the node's configuration), then ComInit once. Then
// ComOpen and ComClose alternate as the node waits, answers, runs outside programs and
// hangs up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zun {

// Queue sizes and thresholds; 0 or less selects the default: 4096 and 1132 bytes,
// high water ((receive size - 1) div 4) x 3, XOFF-again mark ((receive size - 1) div
// 10) x 9, low water (receive size - 1) div 4. Allocates the queues (once: a later
// call with other sizes, made while closed, replaces them) and marks the driver closed.
void ComInit(int16_t receive_size, int16_t send_size, int16_t high_water,
             int16_t xoff_again_mark, int16_t low_water);
// Speed lock (every open runs at locked_speed) and the flow controls.
void ComConfigure(bool speed_lock, int16_t locked_speed, bool cts_flow, bool dsr_flow,
                  bool xon_xoff_flow);
// ComDrainOutput returns at once (the node was started with /L as its first or
// second parameter).
void ComSetDrainSkip(bool skip);

// Port 1-4 (brought into range); speed in bps; parity letter N, E or O; 5-8 data
// bits; 1 or 2 stop bits. False when no UART answers at the port.
bool ComOpen(int port, int32_t speed, char parity, int data_bits, int stop_bits);
// Reprograms speed and framing of the open port (nothing when none is open).
void ComSetLine(int port, int32_t speed, char parity, int data_bits, int stop_bits);
// Removes the handler. drop_dtr: every modem-control line goes off (the modem hangs
// up); otherwise DTR stays on.
void ComClose(bool drop_dtr);
// The driver's part of a hang-up: DTR, RTS and OUT2 of the port go low at once.
void ComModemControlOff();
bool ComIsOpen();

// Queues a byte (ignored when closed). With the queue full it waits for room as long
// as the carrier holds; without a carrier, up to 500 ms while no byte leaves, then it
// drops the byte (and at once while the line stays stalled).
void ComPutChar(uint8_t byte);
// The routine run about once a second (emulated) while ComPutChar waits for room with
// the carrier up: the node's minute check, so time limits end a call whose caller holds
// the line (Ctrl-S). Its own output may wait for room and run it again: a check must
// do nothing twice in one minute.
void ComSetSendWaitCheck(void (*check)());
// Until the port is next opened, flow held by the caller holds output no longer: a
// full queue waits only while bytes leave, as without a carrier, and ComDrainOutput as
// ComFinishSending. For the endings of a call, whose last words a held line must not
// keep waiting.
void ComStopWaitingForRoom();
void ComSendString(const std::string& text);
// The same bytes in one piece straight to the line while nothing is queued and no flow
// control holds output (the block path below), the rest byte by byte as ComPutChar
// sends them; in order either way. For output of many small pieces (a scan's marks),
// where the UART's byte-by-byte path would cost far more than the work.
void ComSendBlock(const std::string& text);
// The oldest received byte; false (and byte 0) when none is waiting.
bool ComGetChar(uint8_t* byte);
bool ComCharReady();
// Data carrier detect and ring indicator of the open port (false when closed).
bool ComCarrier();
bool ComRing();
// The line rings or has rung since the last call without a carrier since: a ring
// that came while the program was busy (setting the modem up) is not lost.
bool ComRingSeen();
// Waits until the send queue is empty, as long as the carrier holds.
void ComDrainOutput();

// The block path of a program bridged to the caller's line (com_block_io.cpp). Between
// ComBridgeBegin and ComBridgeEnd received bytes wait with the line instead of filling
// the receive queue, so a program that does not read holds its caller back and the
// queue never overflows; ComBridgeEnd lets them in again for the node.
void ComBridgeBegin();
void ComBridgeEnd();
// Bytes for the caller without waiting: in one piece straight to the line while the
// send queue is empty and no flow control holds output, else as many as the send queue
// takes now. How many were taken (all of them when the port is closed).
size_t ComSendSome(const uint8_t* bytes, size_t count);
// Received bytes without waiting: the receive queue's first, then straight from the
// line; XON and XOFF under XON/XOFF flow control act as the handler makes them act.
size_t ComReceiveSome(uint8_t* bytes, size_t max);
// Bytes ComReceiveSome handed over that the program never read (a door that ended
// with keys typed ahead): the line receives them again, before what came after them.
void ComGiveBack(const uint8_t* bytes, size_t count);
// Waits until the send queue is empty, carrier or not (a command to the modem needs
// none), giving up when no byte has left for a second; a command sent just before
// ComClose would otherwise be cut off at a slow or paced line.
void ComFinishSending();

}  // namespace zun
