// Parts of a ZIP container (the newer workbook formats), read from
// memory with limits: a part may expand to at most 128 MB and, beyond its
// first megabyte, to at most 200 times its compressed size, so a small
// hostile file cannot fill the memory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace xj {

inline constexpr uint64_t kMaxPartSize = 128u << 20;
inline constexpr uint64_t kMaxPartRatio = 200;

class ZipParts {
 public:
  // nullopt when the bytes are no ZIP archive minizip can open.
  static std::unique_ptr<ZipParts> Open(std::span<const uint8_t> file);
  ~ZipParts();

  // Names compare without case, as the container formats have them.
  bool Has(std::string_view name);
  // The part's bytes; nullopt when it is missing, damaged (its checksum
  // included) or larger than the limits allow.
  std::optional<std::string> Read(std::string_view name);
  // The same bytes handed to `sink` piece by piece as they are inflated,
  // never held whole; false (perhaps after some pieces) where Read gives
  // nullopt.
  bool Stream(std::string_view name, const std::function<void(std::string_view)>& sink);

  struct Memory;

 private:
  ZipParts() = default;
  std::unique_ptr<Memory> memory_;
  void* zip_ = nullptr;
  size_t expected_ = 0;  // bytes the part being read says it holds, within the limits
};

}  // namespace xj
