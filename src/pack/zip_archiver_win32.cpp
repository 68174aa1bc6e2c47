/*
 * Wraps the zip component, which is loaded from a program resource and freed in the destructor.
 * Each request goes to one export, with strings passed as raw UTF-8 pointers. Compress and Close
 * succeed only when the export answers 0.
 */
#include "pack/zip_archiver_win32.h"

#include <algorithm>

#include "base/resource_ids.h"
#include "base/resource_win32.h"

namespace xj {
namespace {

// The pointer stays valid only while the string lives unchanged, so each argument must outlive the
// call.
uintptr_t Text(const std::string& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }
constexpr uintptr_t kUtf8Texts = 1;

}  // namespace

ZipArchiver::ZipArchiver() { component_.Load(ResourceBytes(IDR_ZIP_COMPONENT)); }

ZipArchiver::~ZipArchiver() { component_.Free(); }

void ZipArchiver::ArchiveOpen(const std::string& archivePath) {
  CallExport(component_, "ArchiveOpenUtf8", {Text(archivePath)});
}

void ZipArchiver::ArchiveAddFile(const std::string& sourcePath, const std::string& entryName) {
  CallExport(component_, "ArchiveAddFile", {Text(sourcePath), Text(entryName), kUtf8Texts});
}

bool ZipArchiver::ArchiveCompress(int level) {
  const std::string empty;
  const auto answer = CallExport(component_, "ArchiveCompress",
                                 {Text(empty), Text(empty), static_cast<uintptr_t>(level), FALSE, 0, Text(empty), 0});
  return answer && static_cast<int>(*answer) == 0;
}

bool ZipArchiver::ArchiveClose() {
  const auto answer = CallExport(component_, "ArchiveClose", {});
  return answer && static_cast<int>(*answer) == 0;
}

std::string ZipArchiver::FailedSource() {
  std::string buffer(32768, '\0');
  const auto length = CallExport(component_, "ArchiveFailedSource", {Text(buffer), buffer.size()});
  if (!length) return {};
  // The answered length is capped one below the buffer; for example, 40000 gives 32767 characters.
  buffer.resize(std::min<size_t>(static_cast<int>(*length), buffer.size() - 1));
  return buffer;
}

}  // namespace xj
