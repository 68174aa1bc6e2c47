// Streams of an OLE2 compound file, the container that .xls workbooks
// live in. Every offset, size and sector chain is checked against the
// file: a damaged file gives nullopt, never a read outside it or a hang.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace xj {

// The stream called `name` (ASCII, compared without case) among the root
// storage's children; nullopt when the file is not a compound file, is
// damaged, or holds no such stream.
std::optional<std::vector<uint8_t>> ReadCompoundStream(std::span<const uint8_t> file, std::string_view name);

// The same stream as a view: into the file itself when its sectors lie in
// order one after another, as writers mostly put them, otherwise into
// `storage`, which then holds a copy.
std::optional<std::span<const uint8_t>> ReadCompoundStreamView(std::span<const uint8_t> file, std::string_view name,
                                                               std::vector<uint8_t>& storage);

}  // namespace xj
