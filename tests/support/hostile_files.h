// Files made to hurt a picture reader: each of these once crashed the
// program or ran it out of memory, by the size it has or only claims.
#pragma once
#include <string>
#include <vector>

namespace xj::test {

struct HostileFile {
  std::string name;  // with the extension its format carries
  std::string bytes;
};

std::vector<HostileFile> HostileFiles();

}  // namespace xj::test
