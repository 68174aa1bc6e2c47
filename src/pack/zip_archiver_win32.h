// The zip component, loaded from the program's own resources for one
// packaging run and released at its end. Texts go to it as UTF-8, so any
// name the file system holds can be packed.
#pragma once
#include <string>

#include "embedded/memory_module_win32.h"

namespace xj {

class ZipArchiver {
 public:
  ZipArchiver();
  ~ZipArchiver();
  ZipArchiver(const ZipArchiver&) = delete;
  ZipArchiver& operator=(const ZipArchiver&) = delete;

  // Each call looks its export up anew; a missing export does nothing and
  // answers failure.
  void ArchiveOpen(const std::string& archivePath);
  void ArchiveAddFile(const std::string& sourcePath, const std::string& entryName);
  bool ArchiveCompress(int level = 3);
  bool ArchiveClose();
  // The first file the compression could not pack; empty when none.
  std::string FailedSource();

 private:
  MemoryModule component_;
};

}  // namespace xj
