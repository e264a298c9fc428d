#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/Limits.h"
#include "protocol/Result.h"

namespace qv::proto {

// Splits a byte stream into frames (u32 big-endian length + payload). Feed whatever arrived;
// pop complete payloads. A frame longer than limits.maxFrameBytes is refused as soon as its
// header is seen, before any of it is buffered; after an error the decoder stays failed
// (the stream can no longer be trusted) and refuses further input.
class FrameDecoder {
 public:
  explicit FrameDecoder(Limits limits = {});

  // Appends bytes. Returns false once the decoder has failed.
  bool feed(std::span<const std::uint8_t> bytes);
  // The next complete payload, nullopt when none is complete yet or the decoder has failed.
  std::optional<std::vector<std::uint8_t>> next();

  bool failed() const { return error_.has_value(); }
  const std::optional<Error>& error() const { return error_; }
  // Bytes received but not yet popped.
  std::size_t buffered() const { return buffer_.size() - readPos_; }

 private:
  void checkHeader();

  Limits limits_;
  std::vector<std::uint8_t> buffer_;
  std::size_t readPos_ = 0;
  std::size_t scanPos_ = 0;  // start of the first header not yet checked
  std::optional<Error> error_;
};

}  // namespace qv::proto
