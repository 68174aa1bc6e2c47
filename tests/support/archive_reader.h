// Archives read back by minizip's reader, a reader independent of the
// writer under test.
#pragma once
#include <string>
#include <vector>

namespace xj::test {

struct ArchiveEntry {
  std::string name;     // UTF-8, from the name as stored (GBK, or UTF-8 when so flagged)
  std::string content;  // "<unreadable>" when its size or CRC is wrong
  bool stored = false;  // kept as it is, not deflated
};

// Every entry in archive order; empty when the archive cannot be opened.
std::vector<ArchiveEntry> ReadArchive(const std::string& path);

}  // namespace xj::test
