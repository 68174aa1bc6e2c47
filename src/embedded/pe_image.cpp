#include "embedded/pe_image.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace xj::pe {
namespace {

constexpr uint16_t kDosSignature = 0x5A4D;
constexpr uint32_t kNtSignature = 0x00004550;
constexpr uint16_t kExecutableImage = 0x0002;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kFileHeaderOffset = 4;
constexpr uint32_t kOptionalHeaderOffset = 24;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kDirectoryCount = 16;
// Far beyond any component; keeps a forged size from asking for gigabytes.
constexpr uint64_t kLargestImage = 256u << 20;
constexpr uint32_t kScnExecute = 0x20000000;
constexpr uint32_t kScnWrite = 0x80000000;

// Every read goes through these: an offset or length past the end answers
// nothing instead of reading.
template <typename T>
std::optional<T> Read(std::span<const uint8_t> bytes, uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <typename T>
bool Write(std::span<uint8_t> bytes, uint64_t offset, T value) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
  return true;
}

// A pointer-sized value: 64 bits in PE32+ images, 32 bits otherwise.
std::optional<uint64_t> ReadWord(std::span<const uint8_t> bytes, uint64_t offset, bool wide) {
  if (wide) return Read<uint64_t>(bytes, offset);
  const auto narrow = Read<uint32_t>(bytes, offset);
  return narrow ? std::optional<uint64_t>(*narrow) : std::nullopt;
}

std::optional<std::string_view> ReadText(std::span<const uint8_t> bytes, uint64_t offset) {
  if (offset >= bytes.size()) return std::nullopt;
  const auto* begin = reinterpret_cast<const char*>(bytes.data() + offset);
  const void* end = std::memchr(begin, 0, bytes.size() - offset);
  if (!end) return std::nullopt;
  return std::string_view(begin, static_cast<const char*>(end) - begin);
}

bool InsideImage(const Layout& layout, uint64_t offset, uint64_t size) {
  return offset <= layout.imageSize && layout.imageSize - offset >= size;
}

uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The ordinal form: the exact decimal text of a 32-bit integer.
std::optional<int64_t> OrdinalOf(std::string_view name) {
  int32_t n = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data(), end, n);
  if (error != std::errc() || stop != end) return std::nullopt;
  char text[16];
  const auto back = std::to_chars(text, text + sizeof text, n);
  if (std::string_view(text, back.ptr - text) != name) return std::nullopt;
  return n;
}

}  // namespace

std::optional<Layout> ReadLayout(std::span<const uint8_t> file) {
  if (file.size() < 64 || Read<uint16_t>(file, 0) != kDosSignature) return std::nullopt;
  const uint64_t nt = *Read<uint32_t>(file, 60);
  if (Read<uint32_t>(file, nt) != kNtSignature) return std::nullopt;

  Layout layout;
  const uint64_t fileHeader = nt + kFileHeaderOffset;
  const auto machine = Read<uint16_t>(file, fileHeader);
  const auto sectionCount = Read<uint16_t>(file, fileHeader + 2);
  const auto optionalSize = Read<uint16_t>(file, fileHeader + 16);
  const auto characteristics = Read<uint16_t>(file, fileHeader + 18);
  if (!machine || !sectionCount || !optionalSize || !characteristics) return std::nullopt;
  if (!(*characteristics & kExecutableImage)) return std::nullopt;
  layout.machine = *machine;
  layout.characteristics = *characteristics;

  const uint64_t optional = nt + kOptionalHeaderOffset;
  const auto magic = Read<uint16_t>(file, optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return std::nullopt;
  layout.format = magic == kPe32Magic ? Format::kPe32 : Format::kPe32Plus;
  const bool wide = layout.format == Format::kPe32Plus;
  const uint64_t directoriesAt = optional + (wide ? 112 : 96);
  if (*optionalSize < directoriesAt + kDirectoryCount * 8 - optional) return std::nullopt;
  const uint64_t sectionTable = optional + *optionalSize;
  const uint64_t headerBytes = sectionTable + uint64_t{kSectionHeaderSize} * *sectionCount;
  if (headerBytes > file.size()) return std::nullopt;
  layout.headerBytes = static_cast<uint32_t>(headerBytes);

  const auto entry = Read<uint32_t>(file, optional + 16);
  const auto base = ReadWord(file, optional + (wide ? 24 : 28), wide);
  const auto sectionAlignment = Read<uint32_t>(file, optional + 32);
  const auto declaredSize = Read<uint32_t>(file, optional + 56);
  const auto rvaCount = Read<uint32_t>(file, directoriesAt - 4);
  if (!entry || !base || !sectionAlignment || !declaredSize || !rvaCount) return std::nullopt;
  if (*sectionAlignment == 0 || *rvaCount < kDirectoryCount) return std::nullopt;
  layout.entryPoint = *entry;
  layout.imageBase = *base;

  Directory* wanted[] = {&layout.exports, &layout.imports, nullptr, &layout.exceptions, nullptr, &layout.relocations};
  for (uint32_t i = 0; i < std::size(wanted); ++i) {
    if (!wanted[i]) continue;
    wanted[i]->rva = *Read<uint32_t>(file, directoriesAt + 8 * i);
    wanted[i]->size = *Read<uint32_t>(file, directoriesAt + 8 * i + 4);
  }

  uint64_t imageSize = *declaredSize;
  for (uint32_t i = 0; i < *sectionCount; ++i) {
    const uint64_t at = sectionTable + kSectionHeaderSize * i;
    Section s;
    s.virtualSize = *Read<uint32_t>(file, at + 8);
    s.virtualAddress = *Read<uint32_t>(file, at + 12);
    s.rawSize = *Read<uint32_t>(file, at + 16);
    s.rawOffset = *Read<uint32_t>(file, at + 20);
    s.characteristics = *Read<uint32_t>(file, at + 36);
    if (s.rawSize > 0 && (s.rawOffset > file.size() || file.size() - s.rawOffset < s.rawSize)) return std::nullopt;
    const uint64_t end = RoundUp(uint64_t{s.virtualAddress} + std::max(s.virtualSize, s.rawSize), *sectionAlignment);
    imageSize = std::max(imageSize, end);
    layout.sections.push_back(s);
  }
  if (imageSize == 0 || imageSize > kLargestImage) return std::nullopt;
  layout.imageSize = static_cast<uint32_t>(imageSize);

  if (layout.headerBytes > layout.imageSize || layout.entryPoint >= layout.imageSize) return std::nullopt;
  for (const Directory* d : {&layout.exports, &layout.imports, &layout.exceptions, &layout.relocations})
    if (!InsideImage(layout, d->rva, d->size)) return std::nullopt;
  return layout;
}

void MapSections(const Layout& layout, std::span<const uint8_t> file, std::span<uint8_t> image) {
  std::memcpy(image.data(), file.data(), layout.headerBytes);
  for (const Section& s : layout.sections)
    if (s.rawSize > 0 && s.virtualAddress != 0)
      std::memcpy(image.data() + s.virtualAddress, file.data() + s.rawOffset, s.rawSize);
}

bool Relocate(const Layout& layout, std::span<uint8_t> image, uint64_t loadedAt) {
  constexpr uint16_t kHighLow = 3, kDir64 = 10;
  if (layout.relocations.size == 0) return true;
  const uint64_t delta = loadedAt - layout.imageBase;
  const uint64_t end = uint64_t{layout.relocations.rva} + layout.relocations.size;
  uint64_t block = layout.relocations.rva;
  while (end - block >= 8) {
    const uint32_t page = *Read<uint32_t>(image, block);
    const uint32_t blockSize = *Read<uint32_t>(image, block + 4);
    if (page == 0) break;
    if (blockSize < 8 || blockSize > end - block) return false;
    for (uint64_t at = block + 8; at + 2 <= block + blockSize; at += 2) {
      const uint16_t entry = *Read<uint16_t>(image, at);
      const uint64_t target = uint64_t{page} + (entry & 0x0FFF);
      const uint16_t type = entry >> 12;
      if (type == kHighLow) {
        const auto value = Read<uint32_t>(image, target);
        if (!value) return false;
        Write<uint32_t>(image, target, *value + static_cast<uint32_t>(delta));
      } else if (type == kDir64) {
        const auto value = Read<uint64_t>(image, target);
        if (!value) return false;
        Write<uint64_t>(image, target, *value + delta);
      }
    }
    block += blockSize;
  }
  return true;
}

bool BindImports(const Layout& layout, std::span<uint8_t> image,
                 const std::function<uint64_t(const ImportRequest&)>& resolve) {
  if (layout.imports.rva == 0) return true;
  const bool wide = layout.format == Format::kPe32Plus;
  const uint64_t slotSize = wide ? 8 : 4;
  const uint64_t ordinalFlag = wide ? 0x8000000000000000ull : 0x80000000ull;
  for (uint64_t descriptor = layout.imports.rva;; descriptor += 20) {
    const auto nameAt = Read<uint32_t>(image, descriptor + 12);
    const auto thunks = Read<uint32_t>(image, descriptor + 16);
    if (!nameAt || !thunks) return false;
    if (*thunks == 0) return true;
    const auto library = ReadText(image, *nameAt);
    if (!library) return false;
    for (uint64_t slot = *thunks;; slot += slotSize) {
      const auto entry = ReadWord(image, slot, wide);
      if (!entry) return false;
      if (*entry == 0) break;
      ImportRequest request{*library};
      if (*entry & ordinalFlag) {
        request.ordinal = static_cast<uint16_t>(*entry);
      } else {
        const auto name = ReadText(image, *entry + 2);  // past the 16-bit hint
        if (!name) return false;
        request.name = *name;
      }
      const uint64_t address = resolve(request);
      if (address == 0) return false;
      if (wide)
        Write<uint64_t>(image, slot, address);
      else
        Write<uint32_t>(image, slot, static_cast<uint32_t>(address));
    }
  }
}

uint32_t FindExport(const Layout& layout, std::span<const uint8_t> image, std::string_view name) {
  if (layout.exports.size == 0) return 0;
  const uint64_t dir = layout.exports.rva;
  const auto base = Read<uint32_t>(image, dir + 16);
  const auto functionCount = Read<uint32_t>(image, dir + 20);
  const auto nameCount = Read<uint32_t>(image, dir + 24);
  const auto functions = Read<uint32_t>(image, dir + 28);
  const auto names = Read<uint32_t>(image, dir + 32);
  const auto nameOrdinals = Read<uint32_t>(image, dir + 36);
  if (!base || !functionCount || !nameCount || !functions || !names || !nameOrdinals) return 0;
  const auto functionAt = [&](uint64_t index) -> uint32_t {
    if (index >= *functionCount) return 0;
    return Read<uint32_t>(image, *functions + 4 * index).value_or(0);
  };

  if (const auto ordinal = OrdinalOf(name)) {
    const int64_t index = *ordinal - int64_t{*base};
    return index < 0 ? 0 : functionAt(static_cast<uint64_t>(index));
  }
  for (uint64_t i = 0; i < *nameCount; ++i) {
    const auto nameAt = Read<uint32_t>(image, *names + 4 * i);
    const auto index = Read<uint16_t>(image, *nameOrdinals + 2 * i);
    if (!nameAt || !index) return 0;
    if (ReadText(image, *nameAt) != name) continue;
    if (const uint32_t address = functionAt(*index)) return address;
  }
  return 0;
}

std::optional<std::vector<PageAccess>> PageAccessPlan(const Layout& layout, uint32_t pageSize) {
  struct Access {
    bool write = false, execute = false;
    bool operator==(const Access&) const = default;
  };
  std::vector<Access> pages((uint64_t{layout.imageSize} + pageSize - 1) / pageSize);
  for (const Section& s : layout.sections) {
    const uint64_t size = std::max(s.virtualSize, s.rawSize);
    if (size == 0) continue;
    const uint64_t first = s.virtualAddress / pageSize;
    const uint64_t last = std::min<uint64_t>((s.virtualAddress + size - 1) / pageSize, pages.size() - 1);
    for (uint64_t p = first; p <= last; ++p) {
      pages[p].write |= (s.characteristics & kScnWrite) != 0;
      pages[p].execute |= (s.characteristics & kScnExecute) != 0;
      if (pages[p].write && pages[p].execute) return std::nullopt;
    }
  }
  std::vector<PageAccess> plan;
  for (uint64_t p = 0; p < pages.size(); ++p) {
    if (p > 0 && pages[p] == pages[p - 1]) {
      plan.back().size += pageSize;
      continue;
    }
    plan.push_back({static_cast<uint32_t>(p * pageSize), pageSize, pages[p].write, pages[p].execute});
  }
  return plan;
}

}  // namespace xj::pe
