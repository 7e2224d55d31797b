#include "lineproto/line_protocol.h"

#include <gtest/gtest.h>

namespace zun {
namespace {

std::vector<LineEvent> DecodeInPieces(const std::string& stream, size_t piece) {
  LineDecoder decoder;
  std::vector<LineEvent> events;
  for (size_t at = 0; at < stream.size(); at += piece) {
    FeedLineDecoder(decoder, stream.data() + at, std::min(piece, stream.size() - at));
    LineEvent e;
    while (TakeLineEvent(decoder, e)) events.push_back(e);
  }
  return events;
}

TEST(LineProtocol, FramesSurviveAnySplitAndUnknownOrMalformedAreSkipped) {
  std::string stream;
  AppendControlFrame(stream, kMcrDtrMask | kMcrRtsMask);
  stream += std::string("X\x02\x00zz", 5);    // unknown type, skipped by its length
  stream += std::string("C\x02\x00\x01\x02", 5);  // control of the wrong length
  stream += std::string("D\x00\x00", 3);      // empty data
  const std::string binary("\x00\xff\x0d\x0a\x44\x03", 6);
  AppendDataFrames(stream, binary.data(), binary.size());
  AppendStatusFrame(stream, kMsrCtsMask | kMsrDcdMask);
  LineSettings s{115200, 7, 'E', 2};
  AppendSettingsFrame(stream, s);

  for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), stream.size()}) {
    SCOPED_TRACE(piece);
    auto events = DecodeInPieces(stream, piece);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, LineEventKind::kControl);
    EXPECT_EQ(events[0].lines, 0x03);
    EXPECT_EQ(events[1].kind, LineEventKind::kData);
    EXPECT_EQ(events[1].data, binary);
    EXPECT_EQ(events[2].kind, LineEventKind::kStatus);
    EXPECT_EQ(events[2].lines, 0x90);
    EXPECT_EQ(events[3].kind, LineEventKind::kSettings);
    EXPECT_EQ(events[3].settings.speed_bps, 115200u);
    EXPECT_EQ(events[3].settings.data_bits, 7);
    EXPECT_EQ(events[3].settings.parity, 'E');
    EXPECT_EQ(events[3].settings.stop_bits, 2);
  }
}

TEST(LineProtocol, WireLayoutIsLittleEndianAndLongDataIsSplit) {
  std::string out;
  LineSettings s{0x0001C200, 8, 'N', 1};
  AppendSettingsFrame(out, s);
  EXPECT_EQ(out, std::string("L\x07\x00\x00\xc2\x01\x00\x08N\x01", 10));
  out.clear();
  AppendNodeEventFrame(out, NodeEvent::kLoginFailed);
  EXPECT_EQ(out, std::string("N\x01\x00\x02", 4));
  auto node = DecodeInPieces(out, 1);
  ASSERT_EQ(node.size(), 1u);
  EXPECT_EQ(node[0].kind, LineEventKind::kNode);
  EXPECT_EQ(node[0].node_event, 2);

  std::string big(70000, '\xff');
  out.clear();
  AppendDataFrames(out, big.data(), big.size());
  ASSERT_EQ(out.size(), 3 + 65535 + 3 + (70000 - 65535));
  EXPECT_EQ(out.substr(0, 3), std::string("D\xff\xff", 3));
  auto events = DecodeInPieces(out, 4096);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].data.size() + events[1].data.size(), big.size());
}

TEST(LineProtocol, ManySmallFramesKeepOrder) {
  std::string stream;
  for (int i = 0; i < 5000; ++i) {
    char c = char(i);
    AppendDataFrames(stream, &c, 1);
  }
  auto events = DecodeInPieces(stream, 1000);
  ASSERT_EQ(events.size(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(events[i].data[0], char(i));
}

}  // namespace
}  // namespace zun
