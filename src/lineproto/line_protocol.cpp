#include "lineproto/line_protocol.h"

#include <algorithm>

#include "shared/bytes.h"

namespace zun {

namespace {

void AppendFrame(std::string& out, uint8_t type, const uint8_t* payload, size_t count) {
  uint8_t header[kLineFrameHeaderBytes];
  header[0] = type;
  PutU16(header + 1, uint16_t(count));
  out.append(reinterpret_cast<const char*>(header), sizeof header);
  out.append(reinterpret_cast<const char*>(payload), count);
}

// Once this much has been consumed, the buffer is compacted, so a long stream of
// small frames does not cost a copy per frame.
constexpr size_t kCompactBytes = 4096;

}  // namespace

void AppendDataFrames(std::string& out, const void* bytes, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    size_t n = std::min(count, kLineMaxPayloadBytes);
    AppendFrame(out, kLineFrameData, p, n);
    p += n;
    count -= n;
  }
}

void AppendControlFrame(std::string& out, uint8_t mcr) {
  AppendFrame(out, kLineFrameControl, &mcr, 1);
}

void AppendStatusFrame(std::string& out, uint8_t msr) {
  AppendFrame(out, kLineFrameStatus, &msr, 1);
}

void AppendSettingsFrame(std::string& out, const LineSettings& settings) {
  uint8_t payload[kLineSettingsBytes];
  PutLineSettings(payload, settings);
  AppendFrame(out, kLineFrameSettings, payload, sizeof payload);
}

void AppendTransferFrame(std::string& out, bool running) {
  uint8_t flag = running ? 1 : 0;
  AppendFrame(out, kLineFrameTransfer, &flag, 1);
}

void AppendNodeEventFrame(std::string& out, NodeEvent event) {
  uint8_t code = uint8_t(event);
  AppendFrame(out, kLineFrameNodeEvent, &code, 1);
}

void PutLineSettings(uint8_t* p, const LineSettings& settings) {
  PutU32(p, settings.speed_bps);
  p[4] = settings.data_bits;
  p[5] = uint8_t(settings.parity);
  p[6] = settings.stop_bits;
}

LineSettings GetLineSettings(const uint8_t* p) {
  LineSettings s;
  s.speed_bps = GetU32(p);
  s.data_bits = p[4];
  s.parity = char(p[5]);
  s.stop_bits = p[6];
  return s;
}

void FeedLineDecoder(LineDecoder& decoder, const void* bytes, size_t count) {
  if (decoder.consumed >= kCompactBytes || decoder.consumed == decoder.pending.size()) {
    decoder.pending.erase(0, decoder.consumed);
    decoder.consumed = 0;
  }
  decoder.pending.append(static_cast<const char*>(bytes), count);
}

bool TakeLineEvent(LineDecoder& decoder, LineEvent& event) {
  for (;;) {
    size_t avail = decoder.pending.size() - decoder.consumed;
    if (avail < kLineFrameHeaderBytes) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(decoder.pending.data()) + decoder.consumed;
    size_t length = GetU16(p + 1);
    if (avail < kLineFrameHeaderBytes + length) return false;
    const uint8_t* payload = p + kLineFrameHeaderBytes;
    decoder.consumed += kLineFrameHeaderBytes + length;
    switch (p[0]) {
      case kLineFrameData:
        if (length == 0) continue;
        event.kind = LineEventKind::kData;
        event.data.assign(reinterpret_cast<const char*>(payload), length);
        return true;
      case kLineFrameControl:
      case kLineFrameStatus:
        if (length != 1) continue;
        event.kind = p[0] == kLineFrameControl ? LineEventKind::kControl : LineEventKind::kStatus;
        event.lines = payload[0];
        return true;
      case kLineFrameSettings:
        if (length != kLineSettingsBytes) continue;
        event.kind = LineEventKind::kSettings;
        event.settings = GetLineSettings(payload);
        return true;
      case kLineFrameTransfer:
        if (length != 1) continue;
        event.kind = LineEventKind::kTransfer;
        event.transfer = payload[0] != 0;
        return true;
      case kLineFrameNodeEvent:
        if (length != 1) continue;
        event.kind = LineEventKind::kNode;
        event.node_event = payload[0];
        return true;
      default:
        continue;  // unknown type: skipped by its length
    }
  }
}

}  // namespace zun
