#include "roster/workbook/compound_file.h"

#include <algorithm>
#include <cstring>

namespace xj {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr size_t kHeaderDifatCount = 109;
constexpr size_t kDirectoryEntrySize = 128;
enum EntryType : uint8_t { kStream = 2, kRoot = 5 };

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

class CompoundFile {
 public:
  explicit CompoundFile(std::span<const uint8_t> file) : file_(file) {}

  bool Open();
  std::optional<std::vector<uint8_t>> Stream(std::string_view name) const;
  // A stream of regular sectors in place, as runs of sectors that follow
  // one another.
  std::optional<std::vector<std::span<const uint8_t>>> InPlace(std::string_view name) const;
  // The directory entry of the stream called `name`, or nullptr.
  const uint8_t* Find(std::string_view name) const;

 private:
  // Sector numbers of the chain from `start`, or nullopt when it leaves
  // the table, points past the file or loops.
  std::optional<std::vector<uint32_t>> Chain(const std::vector<uint32_t>& table, uint32_t start,
                                             size_t sectorLimit) const;
  // Sectors laid out in `bytes` from `base` on, chained by `table`.
  struct Area {
    std::span<const uint8_t> bytes;
    size_t base;
    size_t sectorSize;
    const std::vector<uint32_t>& table;
  };
  // `size` bytes of the chain from `start` (kWholeChain: all its sectors);
  // the last sector may be cut short by the end of the area as long as the
  // bytes asked for are there.
  static constexpr uint64_t kWholeChain = UINT64_MAX;
  std::optional<std::vector<uint8_t>> Gather(const Area& area, uint32_t start, uint64_t size) const;
  std::optional<std::vector<uint8_t>> ReadChain(uint32_t start, uint64_t size) const;
  std::optional<std::vector<uint8_t>> ReadMiniChain(uint32_t start, uint64_t size) const;
  std::optional<std::vector<uint32_t>> ReadTable(uint32_t start) const;
  bool NameIs(const uint8_t* entry, std::string_view name) const;

  std::span<const uint8_t> file_;
  size_t sectorSize_ = 512;
  size_t miniSectorSize_ = 64;
  uint32_t miniCutoff_ = 4096;
  size_t sectorsInFile_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<uint8_t> directory_;
  std::vector<uint8_t> miniStream_;
};

bool CompoundFile::Open() {
  if (file_.size() < 512 || std::memcmp(file_.data(), kSignature, sizeof kSignature) != 0) return false;
  const uint8_t* h = file_.data();
  const uint16_t sectorShift = U16(h + 30);
  const uint16_t miniShift = U16(h + 32);
  // Version 3 files use 512-byte sectors and version 4 files 4096.
  if (sectorShift != 9 && sectorShift != 12) return false;
  if (miniShift == 0 || miniShift >= sectorShift) return false;
  sectorSize_ = size_t{1} << sectorShift;
  miniSectorSize_ = size_t{1} << miniShift;
  miniCutoff_ = U32(h + 56);
  if (file_.size() < sectorSize_) return false;
  // A last sector that the writer did not pad still counts.
  sectorsInFile_ = (file_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;

  // The FAT's own sectors: 109 listed in the header, the rest in a chain
  // of DIFAT sectors whose last entry points to the next.
  const uint32_t fatSectorCount = U32(h + 44);
  if (fatSectorCount > sectorsInFile_) return false;
  std::vector<uint32_t> fatSectors;
  for (size_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatSectorCount; ++i)
    fatSectors.push_back(U32(h + 76 + 4 * i));
  const size_t perDifat = sectorSize_ / 4 - 1;
  uint32_t difat = U32(h + 68);
  for (size_t hops = 0; fatSectors.size() < fatSectorCount; ++hops) {
    if (hops > sectorsInFile_ || difat >= sectorsInFile_) return false;
    const size_t at = (size_t{difat} + 1) * sectorSize_;
    if (at + sectorSize_ > file_.size()) return false;
    for (size_t i = 0; i < perDifat && fatSectors.size() < fatSectorCount; ++i)
      fatSectors.push_back(U32(file_.data() + at + 4 * i));
    difat = U32(file_.data() + at + 4 * perDifat);
  }
  fat_.reserve(fatSectors.size() * sectorSize_ / 4);
  for (const uint32_t sector : fatSectors) {
    const size_t at = (size_t{sector} + 1) * sectorSize_;
    if (sector >= sectorsInFile_ || at + sectorSize_ > file_.size()) return false;
    for (size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(U32(file_.data() + at + 4 * i));
  }

  auto directory = ReadChain(U32(h + 48), kWholeChain);
  if (!directory || directory->size() < kDirectoryEntrySize) return false;
  directory_ = std::move(*directory);
  const uint8_t* root = directory_.data();
  if (root[66] != kRoot) return false;

  if (U32(h + 64) != 0) {
    auto miniFat = ReadTable(U32(h + 60));
    if (!miniFat) return false;
    miniFat_ = std::move(*miniFat);
  }
  const uint64_t miniStreamSize = U32(root + 120);
  if (miniStreamSize > 0) {
    auto mini = ReadChain(U32(root + 116), miniStreamSize);
    if (!mini) return false;
    miniStream_ = std::move(*mini);
  }
  return true;
}

std::optional<std::vector<uint32_t>> CompoundFile::Chain(const std::vector<uint32_t>& table, uint32_t start,
                                                         size_t sectorLimit) const {
  std::vector<uint32_t> chain;
  for (uint32_t sector = start; sector != kEndOfChain; sector = table[sector]) {
    // A chain longer than the table must visit some sector twice.
    if (sector >= table.size() || sector >= sectorLimit || chain.size() >= table.size()) return std::nullopt;
    chain.push_back(sector);
  }
  return chain;
}

std::optional<std::vector<uint8_t>> CompoundFile::Gather(const Area& area, uint32_t start, uint64_t size) const {
  if (size != kWholeChain && size > area.bytes.size()) return std::nullopt;
  const auto chain = Chain(area.table, start, (area.bytes.size() - area.base + area.sectorSize - 1) / area.sectorSize);
  if (!chain) return std::nullopt;
  const uint64_t chainBytes = uint64_t{chain->size()} * area.sectorSize;
  if (size == kWholeChain) size = chainBytes;
  if (chainBytes < size) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(size);
  for (const uint32_t sector : *chain) {
    if (out.size() == size) break;
    const size_t at = area.base + size_t{sector} * area.sectorSize;
    const size_t take = std::min<size_t>(area.sectorSize, size - out.size());
    if (at + take > area.bytes.size()) return std::nullopt;
    out.insert(out.end(), area.bytes.begin() + at, area.bytes.begin() + at + take);
  }
  return out;
}

std::optional<std::vector<uint8_t>> CompoundFile::ReadChain(uint32_t start, uint64_t size) const {
  // Sector 0 follows the header, which takes one sector.
  return Gather({file_, sectorSize_, sectorSize_, fat_}, start, size);
}

std::optional<std::vector<uint8_t>> CompoundFile::ReadMiniChain(uint32_t start, uint64_t size) const {
  return Gather({miniStream_, 0, miniSectorSize_, miniFat_}, start, size);
}

std::optional<std::vector<uint32_t>> CompoundFile::ReadTable(uint32_t start) const {
  const auto bytes = ReadChain(start, kWholeChain);
  if (!bytes) return std::nullopt;
  std::vector<uint32_t> table(bytes->size() / 4);
  for (size_t i = 0; i < table.size(); ++i) table[i] = U32(bytes->data() + 4 * i);
  return table;
}

bool CompoundFile::NameIs(const uint8_t* entry, std::string_view name) const {
  const size_t length = U16(entry + 64);  // in bytes, with the closing zero
  if (length != 2 * (name.size() + 1)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint16_t c = U16(entry + 2 * i);
    const auto lower = [](uint16_t ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    if (lower(c) != lower(static_cast<uint8_t>(name[i]))) return false;
  }
  return true;
}

std::optional<std::vector<std::span<const uint8_t>>> CompoundFile::InPlace(std::string_view name) const {
  const uint8_t* entry = Find(name);
  if (!entry) return std::nullopt;
  const uint64_t size = U32(entry + 120);
  const uint32_t start = U32(entry + 116);
  if (size < miniCutoff_) return std::nullopt;
  const auto chain = Chain(fat_, start, sectorsInFile_);
  if (!chain || uint64_t{chain->size()} * sectorSize_ < size) return std::nullopt;
  std::vector<std::span<const uint8_t>> runs;
  uint64_t left = size;
  for (size_t i = 0; i < chain->size() && left > 0;) {
    size_t end = i + 1;
    while (end < chain->size() && (*chain)[end] == (*chain)[end - 1] + 1) ++end;
    const size_t at = (size_t{(*chain)[i]} + 1) * sectorSize_;
    const uint64_t take = std::min<uint64_t>(uint64_t{end - i} * sectorSize_, left);
    // The last sector may be cut short by the end of the file as long as
    // the stream's bytes are there.
    if (at > file_.size() || take > file_.size() - at) return std::nullopt;
    runs.push_back(file_.subspan(at, static_cast<size_t>(take)));
    left -= take;
    i = end;
  }
  return runs;
}

const uint8_t* CompoundFile::Find(std::string_view name) const {
  // The root's children form a tree through their left, right and child
  // links; walk it with a guard against links that loop.
  const size_t entryCount = directory_.size() / kDirectoryEntrySize;
  std::vector<bool> seen(entryCount);
  std::vector<uint32_t> pending = {U32(directory_.data() + 76)};
  while (!pending.empty()) {
    const uint32_t id = pending.back();
    pending.pop_back();
    if (id == kNoEntry || id >= entryCount || seen[id]) continue;
    seen[id] = true;
    const uint8_t* entry = directory_.data() + size_t{id} * kDirectoryEntrySize;
    if (entry[66] == kStream && NameIs(entry, name)) return entry;
    pending.push_back(U32(entry + 68));
    pending.push_back(U32(entry + 72));
  }
  return nullptr;
}

std::optional<std::vector<uint8_t>> CompoundFile::Stream(std::string_view name) const {
  const uint8_t* entry = Find(name);
  if (!entry) return std::nullopt;
  const uint64_t size = U32(entry + 120);  // version 3 leaves the high half undefined
  const uint32_t start = U32(entry + 116);
  return size < miniCutoff_ ? ReadMiniChain(start, size) : ReadChain(start, size);
}

}  // namespace

std::optional<std::vector<std::span<const uint8_t>>> ReadCompoundStreamRuns(std::span<const uint8_t> file,
                                                                            std::string_view name,
                                                                            std::vector<uint8_t>& storage) {
  CompoundFile compound(file);
  if (!compound.Open()) return std::nullopt;
  if (auto runs = compound.InPlace(name)) return runs;
  auto copy = compound.Stream(name);
  if (!copy) return std::nullopt;
  storage = std::move(*copy);
  return std::vector<std::span<const uint8_t>>{std::span<const uint8_t>(storage)};
}

std::optional<std::vector<uint8_t>> ReadCompoundStream(std::span<const uint8_t> file, std::string_view name) {
  CompoundFile compound(file);
  if (!compound.Open()) return std::nullopt;
  return compound.Stream(name);
}

}  // namespace xj
