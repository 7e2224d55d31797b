// The line socket's frame decoder fed in pieces: the first byte seeds the piece sizes.
// Every event decoded, encoded again and decoded in one go, must come back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lineproto/line_protocol.h"

using namespace zun;

namespace {

void Encode(const LineEvent& event, std::string& out) {
  switch (event.kind) {
    case LineEventKind::kData: AppendDataFrames(out, event.data.data(), event.data.size()); break;
    case LineEventKind::kControl: AppendControlFrame(out, event.lines); break;
    case LineEventKind::kStatus: AppendStatusFrame(out, event.lines); break;
    case LineEventKind::kSettings: AppendSettingsFrame(out, event.settings); break;
    case LineEventKind::kTransfer: AppendTransferFrame(out, event.transfer); break;
    case LineEventKind::kNode: AppendNodeEventFrame(out, NodeEvent(event.node_event)); break;
  }
}

bool Same(const LineEvent& a, const LineEvent& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case LineEventKind::kData: return a.data == b.data;
    case LineEventKind::kControl:
    case LineEventKind::kStatus: return a.lines == b.lines;
    case LineEventKind::kSettings:
      return a.settings.speed_bps == b.settings.speed_bps &&
             a.settings.data_bits == b.settings.data_bits &&
             a.settings.parity == b.settings.parity && a.settings.stop_bits == b.settings.stop_bits;
    case LineEventKind::kTransfer: return a.transfer == b.transfer;
    case LineEventKind::kNode: return a.node_event == b.node_event;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t step = size_t(data[0] % 16) + 1;
  LineDecoder decoder;
  std::vector<LineEvent> events;
  LineEvent event;
  for (size_t at = 1; at < size; at += step) {
    size_t length = step < size - at ? step : size - at;
    FeedLineDecoder(decoder, data + at, length);
    while (TakeLineEvent(decoder, event)) {
      FuzzCheck(event.kind != LineEventKind::kData ||
                    (!event.data.empty() && event.data.size() <= kLineMaxPayloadBytes),
                "a data event of impossible size");
      events.push_back(event);
    }
    FuzzCheck(decoder.consumed <= decoder.pending.size(), "consumed past what arrived");
  }

  std::string again;
  for (const LineEvent& e : events) Encode(e, again);
  LineDecoder second;
  FeedLineDecoder(second, again.data(), again.size());
  for (const LineEvent& e : events) {
    FuzzCheck(TakeLineEvent(second, event), "an event lost on the way back");
    FuzzCheck(Same(e, event), "an event changed on the way back");
  }
  FuzzCheck(!TakeLineEvent(second, event), "an event made up on the way back");
  return 0;
}
