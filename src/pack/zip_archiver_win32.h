// The zip component, loaded from the program's own resources for one
// packaging run and released at its end. Texts go to it as GBK.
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

  // Each call looks its export up anew; a missing export does nothing.
  // Their answers are not needed: the archive file itself tells.
  void ArchiveOpen(const std::string& archivePath);
  void ArchiveAddFile(const std::string& sourcePath, const std::string& entryName);
  void ArchiveCompress(int level = 3);
  void ArchiveClose();

 private:
  MemoryModule component_;
};

}  // namespace xj
