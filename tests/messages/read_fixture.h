// Shared by the read prompt and new-mail summary tests: message bases written through the
// storage operations, a remote caller on the line, prompt k worded "P<k>?", and a
// conversation that answers the node's prompts one by one from another thread, so a
// test sees exactly the bytes the caller was sent.
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_prompt.h"
#include "shared/bytes.h"
#include "shared/conference_record.h"
#include "support/message_files.h"
#include "support/term_fixture.h"

namespace zun {

struct TestMessage {
  std::string to = "ALL";
  std::string from = "MARY ROE";
  std::string subject = "Hello";
  uint8_t status = kStatusPublic;
  int32_t reply_to = 0;
  std::vector<std::string> lines = {"Line one"};
  uint8_t received = 0;
};

// The caller's side of a read session: each step waits for a text the node sends (after
// the previous step's), then types the answer. A text that never comes fails the test
// and sends Q until the read prompt is left.
class Conversation {
 public:
  struct Step {
    std::string expect;
    std::string type;
  };
  Conversation(ComPeerBackend& peer, std::vector<Step> steps) : peer_(peer), steps_(std::move(steps)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Conversation() {
    if (thread_.joinable()) Finish();
  }
  // Everything the caller was sent, once the node's send queue is empty.
  std::string Finish() {
    ComDrainOutput();
    done_ = true;
    thread_.join();
    return seen_ + peer_.TakeTransmitted();
  }

 private:
  void Collect() {
    if (peer_.WaitTransmitted(1, 20)) seen_ += peer_.TakeTransmitted();
  }
  void Run() {
    size_t from = 0;
    for (const Step& step : steps_) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      size_t at;
      while ((at = seen_.find(step.expect, from)) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || done_) {
          ADD_FAILURE() << "never sent [" << step.expect << "]; after the last step: ["
                        << seen_.substr(from) << "]";
          while (!done_) {
            peer_.Send("Q\r");
            for (int k = 0; k < 10 && !done_; ++k) Collect();
          }
          return;
        }
        Collect();
      }
      from = at + step.expect.size();
      peer_.Send(step.type);
    }
    while (!done_) Collect();
  }

  ComPeerBackend& peer_;
  std::vector<Step> steps_;
  std::thread thread_;
  std::string seen_;
  std::atomic<bool> done_{false};
};

class ReadTest : public RemoteCallerTest {
 protected:
  void SetUp() override {
    RemoteCallerTest::SetUp();
    NodeConfig.SysopLevel = 100;
    MakeBase(0, "Main Board", {});
    CurrentBaseNumber = 0;
    CurrentBaseName = "Main Board";
    PackOffset = 0;
    MemorisedMessage = 0;
    FrontEndMode = false;
    LoadConferenceList();
  }
  void TearDown() override {
    CloseBase();
    RemoteCallerTest::TearDown();
  }

  // Base n with its descriptor (a pack line when pack is not 0), title screen, empty
  // last-read pointers for 10 callers, and the messages; PackOffset is left at base n's.
  void MakeBase(int32_t n, const std::string& name, const std::vector<TestMessage>& messages,
                int32_t pack = 0) {
    WriteEmptyBase(board, std::to_string(n), (pack ? "PACK: " + std::to_string(pack) + "\r\n" : "") + name + "\r\n");
    WriteLastReadFile(board, std::to_string(n), 10);
    board.Write("TEXT/TEXT." + std::to_string(n), name + " title\r\n");
    int32_t base = CurrentBaseNumber;
    CurrentBaseNumber = n;
    PackOffset = pack;
    OpenBase(n);
    for (const TestMessage& t : messages) {
      CurrentHeader = MessageHeader{};
      CurrentHeader.To = t.to;
      CurrentHeader.From = t.from;
      CurrentHeader.Subject = t.subject;
      CurrentHeader.Status = t.status;
      CurrentHeader.Received = t.received;
      CurrentHeader.ReplyTo = t.reply_to;
      CurrentHeader.Date = "06-30-89";
      CurrentHeader.Time = "13:45:07";
      for (size_t k = 0; k < t.lines.size(); ++k) MessageLines[k + 1] = t.lines[k];
      EXPECT_TRUE(AppendMessage(int(t.lines.size())));
    }
    CloseBase();
    CurrentBaseNumber = base;
  }
  // `count` public messages to ALL with subjects "S1", "S2" ...
  static std::vector<TestMessage> Publics(int count) {
    std::vector<TestMessage> all(size_t(count), TestMessage{});
    for (int k = 0; k < count; ++k) all[size_t(k)].subject = "S" + std::to_string(k + 1);
    return all;
  }
  void SetLastRead(int32_t base, int32_t number) {
    std::string file = board.Read("M" + std::to_string(base) + ".LMR");
    PutI32(reinterpret_cast<uint8_t*>(file.data()) + size_t(UserNumber) * kLastReadSize, number);
    board.Write("M" + std::to_string(base) + ".LMR", file);
  }
  int32_t LastReadOnDisk(int32_t base) {
    std::string file = board.Read("M" + std::to_string(base) + ".LMR");
    return GetI32(reinterpret_cast<const uint8_t*>(file.data()) + size_t(UserNumber) * kLastReadSize);
  }
  MessageHeader HeaderOnDisk(int32_t base, int32_t number, int32_t pack = 0) {
    std::string file = board.Read("M" + std::to_string(base) + ".MES");
    size_t at = size_t(number - pack - 1) * kMessageHeaderSize;
    return UnpackMessageHeader(reinterpret_cast<const uint8_t*>(file.data()) + at);
  }
  void WriteConferences(const std::vector<int16_t>& bases) {
    std::string bytes;
    for (int16_t b : bases) {
      uint8_t record[kConferenceRecordSize];
      PackConferenceRecord(ConferenceRecord{b, 0}, record);
      bytes.append(reinterpret_cast<char*>(record), sizeof record);
    }
    board.Write("CNUMS.DAT", bytes);
    LoadConferenceList();
  }
  // A read session in base n from the start, answered step by step; the transcript.
  std::string Read(int32_t n, std::vector<Conversation::Step> steps) {
    CurrentBaseNumber = n;
    CurrentBaseName = ReadBaseDescriptor(n);
    line.Received();
    Conversation talk(line.peer(), std::move(steps));
    ReadMessages();
    return talk.Finish();
  }
  // The read prompt's question with its default, as the caller sees it.
  static std::string Prompt(int32_t first, int32_t highest, const std::string& shown_default) {
    return "P67?" + std::to_string(first) + "-" + std::to_string(highest) + "P68? " + shown_default;
  }
  // The first header line of message n as ShowMessage sends it.
  static std::string NumberLine(int32_t n) {
    std::string number = std::to_string(n);
    return "P125? " + number + std::string(25 - number.size(), ' ') + "06-30-89 (13:45)\r\n";
  }
  // The positions of the texts in order; -1 for one that does not follow the one before.
  static std::vector<long> InOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::vector<long> at;
    size_t from = 0;
    for (const std::string& p : parts) {
      size_t found = text.find(p, from);
      at.push_back(found == std::string::npos ? -1 : long(found));
      if (found != std::string::npos) from = found + p.size();
    }
    return at;
  }
  static bool AllFound(const std::vector<long>& at) {
    for (long a : at)
      if (a < 0) return false;
    return true;
  }
};

}  // namespace zun
