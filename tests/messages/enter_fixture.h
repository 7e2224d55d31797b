// Shared by the message entry tests: base 0 and base 1 on disk, a Users.Idx of four
// callers, prompt k worded "P<k>?", and a remote caller whose answers are typed before
// the entry starts, so a test sees exactly the bytes the caller was sent.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "caller/wait_until.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_prompt.h"
#include "shared/bytes.h"
#include "support/message_files.h"
#include "support/term_fixture.h"

namespace zun {

// An entry waiting for an answer the test did not type would wait for ever: after a few
// seconds the test program ends, with what the caller was sent last.
class EntryWatchdog {
 public:
  explicit EntryWatchdog(ComPeerBackend& peer) : peer_(peer) {
    thread_ = std::thread([this] {
      if (WaitUntil([this] { return done_.load(); }, 5000)) return;
      std::fprintf(stderr, "entry still waiting for input; the caller was last sent: [%s]\n",
                   peer_.TakeTransmitted().c_str());
      std::_Exit(3);
    });
  }
  ~EntryWatchdog() {
    done_ = true;
    thread_.join();
  }

 private:
  ComPeerBackend& peer_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class EnterTest : public RemoteCallerTest {
 protected:
  void SetUp() override {
    RemoteCallerTest::SetUp();
    WordWrap = false;
    WrapCarry.clear();
    NodeConfig.SysopLevel = 100;
    NodeConfig.SendLevel = 10;
    NodeConfig.ReplyLevel = 10;
    NodeConfig.SysopName = "Sam Sysop";
    board.Write("Users.Idx",
                "1         JOHN DOE\r\n2         MARY ROE\r\n3         MARK SMITH\r\n"
                "4         BILL BLOGGS\r\n");
    MakeBase(0, "Main Board");
    MakeBase(1, "Ones");
    UseBase(0);
    ReadPrompt = ReadPromptState{};
  }
  void TearDown() override {
    CloseBase();
    RemoteCallerTest::TearDown();
  }

  // An empty base n with last-read pointers for 10 callers.
  void MakeBase(int32_t n, const std::string& name) {
    WriteEmptyBase(board, std::to_string(n), name + "\r\n");
    WriteLastReadFile(board, std::to_string(n), 10);
  }
  void UseBase(int32_t n) {
    CurrentBaseNumber = n;
    CurrentBaseName = ReadBaseDescriptor(n);
    AnonymousBase = false;
  }

  // Menu code 10 with the caller's answers typed beforehand; what the caller saw.
  std::string Enter(const std::string& typed) {
    line.Received();
    if (!typed.empty()) line.Type(typed);
    {
      EntryWatchdog watchdog(line.peer());
      EnterMessage();
    }
    return line.Received();
  }

  // As Enter, for answers that must wait until the node asks for them (the pause and
  // the more-prompt throw away what was typed ahead): each step's text is typed once
  // the caller has been sent the step's expected text (after the previous step's).
  struct Step {
    std::string expect;
    std::string type;
  };
  std::string EnterTalking(const std::string& typed, const std::vector<Step>& steps) {
    line.Received();
    if (!typed.empty()) line.Type(typed);
    ComPeerBackend& peer = line.peer();
    std::atomic<bool> done{false};
    std::string seen;
    std::thread caller([&] {
      size_t from = 0, step = 0;
      while (!done) {
        if (peer.WaitTransmitted(1, 20)) seen += peer.TakeTransmitted();
        if (step == steps.size()) continue;
        size_t at = seen.find(steps[step].expect, from);
        if (at == std::string::npos) continue;
        from = at + steps[step].expect.size();
        peer.Send(steps[step++].type);
      }
    });
    {
      EntryWatchdog watchdog(peer);
      EnterMessage();
    }
    ComDrainOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = true;
    caller.join();
    return seen + peer.TakeTransmitted();
  }

  int32_t MessagesOnDisk(int32_t base = 0) {
    return int32_t(board.Read("M" + std::to_string(base) + ".MES").size() / kMessageHeaderSize);
  }
  MessageHeader HeaderOnDisk(int32_t number, int32_t base = 0) {
    std::string file = board.Read("M" + std::to_string(base) + ".MES");
    size_t at = size_t(number - 1) * kMessageHeaderSize;
    if (file.size() < at + kMessageHeaderSize) {
      ADD_FAILURE() << "no message " << number << " in base " << base;
      return MessageHeader{};
    }
    return UnpackMessageHeader(reinterpret_cast<const uint8_t*>(file.data()) + at);
  }
  // The text lines of message `number` as stored in M<base>.TXT.
  std::vector<std::string> LinesOnDisk(int32_t number, int32_t base = 0) {
    MessageHeader h = HeaderOnDisk(number, base);
    std::string file = board.Read("M" + std::to_string(base) + ".TXT");
    std::vector<std::string> lines;
    for (int32_t r = h.TextStart; r < h.TextEnd; ++r) {
      size_t at = size_t(r) * kLineRecordSize;
      if (file.size() < at + kLineRecordSize) break;
      lines.push_back(UnpackLineRecord(reinterpret_cast<const uint8_t*>(file.data()) + at));
    }
    return lines;
  }
  int32_t LastReadOnDisk(int32_t base = 0) {
    std::string file = board.Read("M" + std::to_string(base) + ".LMR");
    return GetI32(reinterpret_cast<const uint8_t*>(file.data()) + size_t(UserNumber) * kLastReadSize);
  }
  // The texts follow each other in this order.
  static bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const std::string& p : parts) {
      size_t at = text.find(p, from);
      if (at == std::string::npos) {
        ADD_FAILURE() << "[" << p << "] not found in order in [" << text << "]";
        return false;
      }
      from = at + p.size();
    }
    return true;
  }
};

}  // namespace zun
