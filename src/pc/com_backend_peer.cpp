#include "pc/com_backend_peer.h"

#include <chrono>
#include <mutex>


namespace zun {

ComPeerBackend::ComPeerBackend(uint8_t lines) : lines_(lines) {}

void ComPeerBackend::Send(const std::string& bytes) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  receive_ += bytes;
  if (sink_) sink_->ReceiveReady();
}

void ComPeerBackend::SetLines(uint8_t lines) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  lines_ = lines;
  if (sink_) sink_->LinesChanged(lines);
}

void ComPeerBackend::SignalLineErrors(uint8_t lsr_bits) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  if (sink_) sink_->LineErrors(lsr_bits);
}

std::string ComPeerBackend::TakeTransmitted() {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  std::string out;
  out.swap(transmitted_);
  if (refused_ && sink_) {
    refused_ = false;
    sink_->TransmitReady();
  }
  return out;
}

bool ComPeerBackend::WaitTransmitted(size_t count, int timeout_ms) {
  std::unique_lock<std::mutex> device(ComDeviceMutex());
  return transmitted_cv_.wait_for(device, std::chrono::milliseconds(timeout_ms),
                                  [&] { return transmitted_.size() >= count; });
}

size_t ComPeerBackend::PendingReceive() {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  return receive_.size() - receive_pos_;
}

uint8_t ComPeerBackend::Outputs() {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  return outputs_;
}

int ComPeerBackend::ControlCount() {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  return control_count_;
}

ComLineSettings ComPeerBackend::Settings() {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  return settings_;
}

void ComPeerBackend::SetTransmitLimit(size_t limit) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  transmit_limit_ = limit;
  if (refused_ && sink_ && transmitted_.size() < limit) {
    refused_ = false;
    sink_->TransmitReady();
  }
}

void ComPeerBackend::Attach(ComBackendSink* sink) { sink_ = sink; }

bool ComPeerBackend::Read(uint8_t* byte) {
  if (receive_pos_ >= receive_.size()) return false;
  *byte = uint8_t(receive_[receive_pos_++]);
  if (receive_pos_ == receive_.size()) {
    receive_.clear();
    receive_pos_ = 0;
  }
  return true;
}

void ComPeerBackend::Unread(const uint8_t* bytes, size_t count) {  // device lock held, as Read
  receive_ = std::string(reinterpret_cast<const char*>(bytes), count) + receive_.substr(receive_pos_);
  receive_pos_ = 0;
}

bool ComPeerBackend::Write(uint8_t byte) {
  if (transmitted_.size() >= transmit_limit_) {
    refused_ = true;
    return false;
  }
  transmitted_.push_back(char(byte));
  transmitted_cv_.notify_all();
  return true;
}

uint8_t ComPeerBackend::Status() { return lines_; }

void ComPeerBackend::Control(uint8_t outputs) {
  outputs_ = outputs;
  ++control_count_;
}

void ComPeerBackend::Configure(const ComLineSettings& settings) { settings_ = settings; }

}  // namespace zun
