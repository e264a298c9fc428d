#include "protocol/FrameDecoder.h"

#include <string>

#include "protocol/Codec.h"

namespace qv::proto {

namespace {
// Consumed bytes are dropped from the front of the buffer once they pass this size, so a long
// stream does not shift the buffer on every frame.
constexpr std::size_t kCompactThreshold = 64 * 1024;
}  // namespace

FrameDecoder::FrameDecoder(Limits limits) : limits_(limits) {}

bool FrameDecoder::feed(std::span<const std::uint8_t> bytes) {
  if (error_) return false;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  checkHeader();
  return !error_;
}

void FrameDecoder::checkHeader() {
  // Every header that has fully arrived is checked at once, so an oversized frame is refused
  // before its payload is waited for or buffered.
  while (scanPos_ + kFrameHeaderBytes <= buffer_.size()) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kFrameHeaderBytes; ++i)
      length = (length << 8) | buffer_[scanPos_ + i];
    if (length > limits_.maxFrameBytes) {
      error_ = Error{ErrorCode::TooLarge, "frame of " + std::to_string(length) + " bytes (limit " +
                                              std::to_string(limits_.maxFrameBytes) + ")"};
      buffer_.clear();
      buffer_.shrink_to_fit();
      readPos_ = 0;
      scanPos_ = 0;
      return;
    }
    scanPos_ += kFrameHeaderBytes + length;
  }
}

std::optional<std::vector<std::uint8_t>> FrameDecoder::next() {
  if (error_) return std::nullopt;
  if (buffer_.size() - readPos_ < kFrameHeaderBytes) return std::nullopt;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i)
    length = (length << 8) | buffer_[readPos_ + i];
  if (buffer_.size() - readPos_ - kFrameHeaderBytes < length) return std::nullopt;
  const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_ + kFrameHeaderBytes);
  std::vector<std::uint8_t> payload(begin, begin + length);
  readPos_ += kFrameHeaderBytes + length;
  if (readPos_ == buffer_.size()) {
    buffer_.clear();
    scanPos_ = 0;
    readPos_ = 0;
  } else if (readPos_ >= kCompactThreshold) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
    scanPos_ -= readPos_;
    readPos_ = 0;
  }
  return payload;
}

}  // namespace qv::proto
