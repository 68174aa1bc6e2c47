// Reads a zip archive back with minizip's reader, independent of the
// program's own zip component.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace xj::e2e {

// Names (UTF-8) and bytes of every entry, in archive order; an entry that
// cannot be read holds "<unreadable>".
std::vector<std::pair<std::string, std::string>> ArchiveEntries(const std::string& archive);

}  // namespace xj::e2e
