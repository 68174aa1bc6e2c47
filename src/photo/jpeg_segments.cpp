#include "photo/jpeg_segments.h"

namespace xj {

void ForEachJpegSegment(std::span<const uint8_t> bytes, const std::function<bool(const JpegSegment&)>& visit) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return;
  size_t at = 2;
  while (at + 1 < bytes.size()) {
    if (bytes[at] != 0xFF) return;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    at += 2;
    // Markers without a length: a second start, TEM and the restarts.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA || at + 2 > bytes.size()) return;
    const size_t length = static_cast<size_t>(bytes[at]) << 8 | bytes[at + 1];
    if (length < 2 || at + length > bytes.size()) return;
    if (!visit({marker, bytes.subspan(at + 2, length - 2)})) return;
    at += length;
  }
}

std::optional<std::pair<int, int>> JpegFrameSize(std::span<const uint8_t> bytes) {
  std::optional<std::pair<int, int>> size;
  ForEachJpegSegment(bytes, [&](const JpegSegment& segment) {
    // SOF0..SOF15 except DHT, JPG and DAC: precision, height, width.
    const uint8_t m = segment.marker;
    if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) return true;
    const auto& b = segment.body;
    if (b.size() >= 5) size = std::pair{b[3] << 8 | b[4], b[1] << 8 | b[2]};
    return false;
  });
  return size;
}

}  // namespace xj
