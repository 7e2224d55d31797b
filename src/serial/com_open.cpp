// Setting the driver up, opening, reprogramming and closing the port.
#include "pc/bios_data.h"
#include "pc/bios_serial.h"
#include "pc/interrupts.h"
#include "pc/portio.h"
#include "serial/driver_state.h"
#include "serial/serial.h"

namespace zun {
namespace {

constexpr int16_t kDefaultReceiveSize = 4096;
constexpr int16_t kDefaultSendSize = 1132;
constexpr int32_t kMinSpeed = 110;
constexpr int32_t kMaxSpeed = 19200;
constexpr uint8_t kNineteenTwoDivisor = 6;  // beyond the BIOS table

struct SpeedCode {
  int32_t speed;
  uint8_t code;
};
constexpr SpeedCode kSpeedTable[] = {{110, 0x00},  {150, 0x20},  {300, 0x40},  {600, 0x60},
                                     {1200, 0x80}, {2400, 0xA0}, {4800, 0xC0}, {9600, 0xE0}};
constexpr uint8_t kUnlistedSpeedCode = 0xE0;  // 9600

int ClampPort(int port) { return port < 1 ? 1 : port > 4 ? 4 : port; }

uint8_t LineCode(int32_t speed, char parity, int data_bits, int stop_bits) {
  uint8_t code = kUnlistedSpeedCode;
  for (const SpeedCode& entry : kSpeedTable)
    if (entry.speed == speed) code = entry.code;
  switch (parity) {
    case 'E': case 'e': code += 0x18; break;
    case 'O': case 'o': code += 0x08; break;
    default: break;  // N, and the mark and space parity the program never asks for
  }
  int length = data_bits - 5;
  code += uint8_t(length >= 0 && length <= 3 ? length : 3);
  if (stop_bits == 2) code += 0x04;
  return code;
}

void ProgramLine(int port, int32_t speed, char parity, int data_bits, int stop_bits) {
  ComDriver& d = Driver();
  if (d.speed_lock) speed = d.locked_speed;
  if (speed < kMinSpeed) speed = kMinSpeed;
  if (speed > kMaxSpeed) speed = kMaxSpeed;
  uint8_t code = LineCode(speed, parity, data_bits, stop_bits);

  // The BIOS finds the port by the address word of its index; the first word's low
  // byte is lent the port's byte for the call.
  uint8_t saved = BiosDataRead8(kBiosComBaseOffset);
  BiosDataWrite8(kBiosComBaseOffset, d.table[port - 1].bios_byte);
  BiosSerialInit(uint8_t(port - 1), code);
  BiosDataWrite8(kBiosComBaseOffset, saved);

  uint16_t base = d.base;
  if (speed == 19200) {
    PortOut(base + kRegLcr, PortIn(base + kRegLcr) | kLcrDlab);
    PortOut(base + kRegData, kNineteenTwoDivisor);
    PortOut(base + kRegIer, 0);
    PortOut(base + kRegLcr, PortIn(base + kRegLcr) & ~kLcrDlab);
  }

  DisableInterrupts();
  PortOut(base + kRegLcr, PortIn(base + kRegLcr) & ~kLcrDlab);
  PortIn(base + kRegLsr);  // clears pending conditions
  PortIn(base + kRegData);
  PortOut(kPicMask, PortIn(kPicMask) & ~(1u << d.irq));
  PortOut(base + kRegMcr, PortIn(base + kRegMcr) | kMcrDtrRtsOut2);
  PortOut(base + kRegIer, kIerAll);
  PortOut(kPicCommand, kEndOfInterrupt);
  EnableInterrupts();
}

}  // namespace

ComDriver& Driver() {
  // Never destroyed: the handler may run on a platform thread while statics go away.
  static ComDriver* driver = new ComDriver;
  return *driver;
}

void ComInit(int16_t receive_size, int16_t send_size, int16_t high_water,
             int16_t xoff_again_mark, int16_t low_water) {
  ComDriver& d = Driver();
  if (d.open) ComClose(false);  // the rings must not change under a live handler
  if (receive_size <= 0) receive_size = kDefaultReceiveSize;
  if (send_size <= 0) send_size = kDefaultSendSize;
  int16_t quarter = int16_t((receive_size - 1) / 4);
  d.high_water = high_water > 0 ? high_water : int16_t(quarter * 3);
  d.xoff_again_mark = xoff_again_mark > 0 ? xoff_again_mark : int16_t(((receive_size - 1) / 10) * 9);
  d.low_water = low_water > 0 ? low_water : quarter;
  RingAllocate(d.receive, uint16_t(receive_size));
  RingAllocate(d.send, uint16_t(send_size));
  d.receive_count = 0;
  d.output_stopped = false;
  d.xoff_pending = false;
  d.xoff_sent = false;
  d.line_status_latch = 0;
  d.last_modem_status = 0;
  d.open = false;
  for (int i = 0; i < 4; ++i) d.table[i] = kComPortTable[i];
}

void ComConfigure(bool speed_lock, int16_t locked_speed, bool cts_flow, bool dsr_flow,
                  bool xon_xoff_flow) {
  ComDriver& d = Driver();
  d.speed_lock = speed_lock;
  d.locked_speed = locked_speed;
  d.cts_flow = cts_flow;
  d.dsr_flow = dsr_flow;
  d.xon_xoff_flow = xon_xoff_flow;
}

void ComSetDrainSkip(bool skip) { Driver().drain_skip = skip; }

bool ComOpen(int port, int32_t speed, char parity, int data_bits, int stop_bits) {
  ComDriver& d = Driver();
  if (d.speed_lock) speed = d.locked_speed;
  if (d.open) ComClose(false);
  port = ClampPort(port);
  const ComPortEntry& entry = d.table[port - 1];
  // Bits 3-7 of IIR are always 0 on a UART; an empty address reads FFh.
  if (PortIn(entry.base + kRegIir) & 0xF8) return false;
  d.port = port;
  d.base = entry.base;
  d.irq = entry.irq;
  uint8_t vector = uint8_t(entry.irq + 8);
  d.saved_vector = GetInterruptVector(vector);
  SetInterruptVector(vector, ComInterruptHandler);
  ProgramLine(port, speed, parity, data_bits, stop_bits);
  d.send_given_up = false;
  d.stop_waiting = false;
  d.open = true;
  ReadModemStatus(d);  // a ring that ended while the port was closed counts too
  return true;
}

void ComSetLine(int /*port*/, int32_t speed, char parity, int data_bits, int stop_bits) {
  ComDriver& d = Driver();
  // Only the open port is reprogrammed: enabling interrupts on a port without the
  // handler would leave them to nobody.
  if (!d.open) return;
  ProgramLine(d.port, speed, parity, data_bits, stop_bits);
}

void ComClose(bool drop_dtr) {
  ComDriver& d = Driver();
  if (!d.open) return;
  DisableInterrupts();
  PortOut(kPicMask, PortIn(kPicMask) | (1u << d.irq));
  PortOut(d.base + kRegIer, 0);
  PortOut(d.base + kRegMcr, drop_dtr ? 0 : kMcrDtrOnly);
  // A hang-up ends the call: what its caller sent and nobody read goes with it.
  if (drop_dtr) d.receive.tail.store(d.receive.head.load());
  EnableInterrupts();
  d.open = false;
  d.xoff_sent = false;
  SetInterruptVector(uint8_t(d.irq + 8), d.saved_vector);
}

void ComModemControlOff() {
  ComDriver& d = Driver();
  if (d.base == 0) return;  // no port was ever opened
  PortOut(d.base + kRegMcr, 0);
}

bool ComIsOpen() { return Driver().open; }

}  // namespace zun
