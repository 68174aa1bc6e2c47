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

// The same stream in place, as the runs of the file it lies in: a run for
// each stretch of sectors that follow one another, as writers mostly put
// them (a large workbook's stream is often two, split by the sector
// table). A stream kept in the small-stream area is copied into
// `storage`, which is then the one run.
std::optional<std::vector<std::span<const uint8_t>>> ReadCompoundStreamRuns(std::span<const uint8_t> file,
                                                                            std::string_view name,
                                                                            std::vector<uint8_t>& storage);

}  // namespace xj
