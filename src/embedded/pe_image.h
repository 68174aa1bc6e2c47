// The portable half of the in-memory loader: reading a DLL image's headers
// with every read checked against the bytes given, and the steps that only
// touch the mapped copy (sections, relocation, import walk, export lookup,
// page protections). Nothing here runs code or asks the system for memory,
// so all of it is tested and fuzzed natively.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xj::pe {

enum class Format { kPe32, kPe32Plus };

struct Section {
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
  uint32_t characteristics = 0;
};

struct Directory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

struct Layout {
  Format format = Format::kPe32;
  uint16_t machine = 0;
  uint16_t characteristics = 0;
  uint64_t imageBase = 0;
  uint32_t imageSize = 0;  // the block to allocate, sections included
  uint32_t entryPoint = 0;
  uint32_t headerBytes = 0;  // DOS header, NT headers and section table
  Directory exports, imports, exceptions, relocations;
  std::vector<Section> sections;

  bool IsDll() const { return characteristics & 0x2000; }
};

// Checks the headers and answers the layout, or nothing for an image that
// is malformed: too short, wrong signatures, no executable flag, headers,
// sections or directories running past the bytes or the image.
std::optional<Layout> ReadLayout(std::span<const uint8_t> file);

// Copies the headers and each section's raw data into `image`, which holds
// `layout.imageSize` zero bytes.
void MapSections(const Layout& layout, std::span<const uint8_t> file, std::span<uint8_t> image);

// Adds the difference between `loadedAt` and the preferred base to every
// address the relocation blocks name. False when a block or an address it
// names lies outside its directory or the image.
bool Relocate(const Layout& layout, std::span<uint8_t> image, uint64_t loadedAt);

// One import as the image asks for it: a name, or a bare ordinal.
struct ImportRequest {
  std::string_view library;
  std::string_view name;  // empty for an import by ordinal
  uint16_t ordinal = 0;
};

// Fills each import slot (read from the FirstThunk array, which holds the
// names until bound) with what `resolve` answers; stops and answers false at
// an answer of 0 or a table that runs outside the image.
bool BindImports(const Layout& layout, std::span<uint8_t> image,
                 const std::function<uint64_t(const ImportRequest&)>& resolve);

// The image offset of the export `name`, 0 when there is none. A name that
// is the decimal text of an integer ("1", "-1", not "01") is an ordinal.
uint32_t FindExport(const Layout& layout, std::span<const uint8_t> image, std::string_view name);

struct PageAccess {
  uint32_t offset = 0;  // page-aligned offset into the image
  uint32_t size = 0;
  bool write = false;
  bool execute = false;
};

// Access for each run of pages: the headers read-only, each section as its
// characteristics ask. Nothing when a page would need to be both writable
// and executable (possible only for sections smaller than a page).
std::optional<std::vector<PageAccess>> PageAccessPlan(const Layout& layout, uint32_t pageSize = 4096);

}  // namespace xj::pe
