// A JPEG's header segments, walked without decoding: its size before a
// decode is chosen, and the notes the program leaves in its own photos.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace xj {

struct JpegSegment {
  uint8_t marker;                 // the byte after 0xFF
  std::span<const uint8_t> body;  // after the two length bytes
};

// Calls `visit` on each segment before the scan, in order, while it returns
// true. Not a JPEG, a segment that runs past the end or a stray byte end
// the walk quietly: what came before it has been seen.
void ForEachJpegSegment(std::span<const uint8_t> bytes, const std::function<bool(const JpegSegment&)>& visit);

// Width and height as the frame header gives them; nullopt without one.
std::optional<std::pair<int, int>> JpegFrameSize(std::span<const uint8_t> bytes);

}  // namespace xj
