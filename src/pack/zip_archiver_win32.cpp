#include "pack/zip_archiver_win32.h"

#include "app/resource_ids.h"
#include "base/gbk.h"
#include "base/resource_win32.h"

namespace xj {
namespace {

// The component takes GBK; a text GBK cannot hold arrives empty and fails
// there, never as a wrong name.
uintptr_t Text(const std::string& gbk) { return reinterpret_cast<uintptr_t>(gbk.c_str()); }
std::string Gbk(const std::string& utf8) { return Utf8ToGbk(utf8).value_or(""); }

}  // namespace

ZipArchiver::ZipArchiver() { component_.Load(ResourceBytes(IDR_ZIP_COMPONENT)); }

ZipArchiver::~ZipArchiver() { component_.Free(); }

void ZipArchiver::ArchiveOpen(const std::string& archivePath) {
  const std::string path = Gbk(archivePath);
  CallExport(component_, "ArchiveOpen", {Text(path)});
}

void ZipArchiver::ArchiveAddFile(const std::string& sourcePath, const std::string& entryName) {
  const std::string source = Gbk(sourcePath), name = Gbk(entryName);
  CallExport(component_, "ArchiveAddFile", {Text(source), Text(name), 0});
}

void ZipArchiver::ArchiveCompress(int level) {
  const std::string empty;
  CallExport(component_, "ArchiveCompress",
             {Text(empty), Text(empty), static_cast<uintptr_t>(level), FALSE, 0, Text(empty), 0});
}

void ZipArchiver::ArchiveClose() { CallExport(component_, "ArchiveClose", {}); }

}  // namespace xj
