/*
 * Opens a ZIP archive held in memory through minizip, whose I/O hooks read, tell and seek over a
 * span and refuse writes. ZipParts owns the Memory cursor, which the hooks use for as long as the
 * unzFile is open. Has locates a part and makes it minizip's current file. Stream reads that part
 * in 64 KB pieces under a size cap derived from its compressed size, and Read gathers Stream's
 * pieces into one string.
 */
#include "roster/workbook/zip_parts.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace xj {

// The archive's bytes as the file minizip reads through its I/O hooks.
struct ZipParts::Memory {
  std::span<const uint8_t> bytes;
  uint64_t at = 0;
};

namespace {

using Memory = ZipParts::Memory;

voidpf OpenMemory(voidpf opaque, const void*, int) { return opaque; }
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* m = static_cast<Memory*>(stream);
  // A read at or past the end copies nothing and returns 0.
  const uint64_t take = std::min<uint64_t>(size, m->at < m->bytes.size() ? m->bytes.size() - m->at : 0);
  if (take) std::memcpy(buffer, m->bytes.data() + m->at, take);
  m->at += take;
  return static_cast<uLong>(take);
}
uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->at; }
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* m = static_cast<Memory*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = m->at;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = m->bytes.size();
  // The first test keeps base + offset from wrapping; SEEK_END with offset 0 lands exactly at the
  // end, and any positive offset there fails.
  if (offset > m->bytes.size() || base + offset > m->bytes.size()) return -1;
  m->at = base + offset;
  return 0;
}
int CloseMemory(voidpf, voidpf) { return 0; }
int ErrorMemory(voidpf, voidpf) { return 0; }

}  // namespace

std::unique_ptr<ZipParts> ZipParts::Open(std::span<const uint8_t> file) {
  std::unique_ptr<ZipParts> parts(new ZipParts);
  // Only the span is stored, so the file's bytes must outlive the ZipParts.
  parts->memory_ = std::make_unique<Memory>(Memory{file});
  zlib_filefunc64_def io{};
  io.zopen64_file = OpenMemory;
  io.zread_file = ReadMemory;
  io.zwrite_file = WriteMemory;
  io.ztell64_file = TellMemory;
  io.zseek64_file = SeekMemory;
  io.zclose_file = CloseMemory;
  io.zerror_file = ErrorMemory;
  io.opaque = parts->memory_.get();
  // The name is ignored: OpenMemory returns the opaque Memory as the stream.
  parts->zip_ = unzOpen2_64("memory", &io);
  if (!parts->zip_) return nullptr;
  return parts;
}

ZipParts::~ZipParts() {
  if (zip_) unzClose(zip_);
}

// Mode 2 makes minizip compare names without regard to case, and a successful locate makes the
// part current for the calls that follow.
bool ZipParts::Has(std::string_view name) { return unzLocateFile(zip_, std::string(name).c_str(), 2) == UNZ_OK; }

std::optional<std::string> ZipParts::Read(std::string_view name) {
  std::string out;
  bool sized = false;
  const bool ok = Stream(name, [&](std::string_view piece) {
    if (!sized) {
      // expected_ is set by Stream before the first piece and already capped by the limit, so a
      // header claiming a huge size reserves no more than that limit.
      out.reserve(expected_);
      sized = true;
    }
    out.append(piece);
  });
  if (!ok) return std::nullopt;
  return out;
}

bool ZipParts::Stream(std::string_view name, const std::function<void(std::string_view)>& sink) {
  if (!Has(name)) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.uncompressed_size > kMaxPartSize) return false;
  // Clamped to the archive's length so that a header claiming a large compressed size cannot raise
  // the ratio limit.
  const uint64_t compressed = std::min<uint64_t>(info.compressed_size, memory_->bytes.size());
  // Even a tiny part may inflate to 1 MiB; beyond that it may grow to kMaxPartRatio times its
  // compressed size, never above kMaxPartSize.
  const uint64_t limit = std::min(kMaxPartSize, std::max<uint64_t>(1u << 20, compressed * kMaxPartRatio));
  expected_ = static_cast<size_t>(std::min<uint64_t>(info.uncompressed_size, limit));
  if (unzOpenCurrentFile(zip_) != UNZ_OK) return false;
  std::vector<char> buffer(65536);
  uint64_t size = 0;
  int got;
  while ((got = unzReadCurrentFile(zip_, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    size += static_cast<uint64_t>(got);
    // The count is of bytes actually inflated, so a header that understates the size still meets
    // the cap.
    if (size > limit) {
      unzCloseCurrentFile(zip_);
      return false;
    }
    sink({buffer.data(), static_cast<size_t>(got)});
  }
  // A checksum that does not match shows only once the part is read whole.
  return unzCloseCurrentFile(zip_) == UNZ_OK && got >= 0;
}

}  // namespace xj
