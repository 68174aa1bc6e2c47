#include "support/fixture.h"

#include "base/file_io.h"

namespace xj::test {

std::string FixturePath(std::string_view folder, std::string_view name) {
  std::string dir = JoinPath(XJ_FIXTURES, folder);
#ifdef _WIN32
  for (char& c : dir)
    if (c == '/') c = '\\';
  dir = "Z:" + dir;
#endif
  return JoinPath(dir, name);
}

std::string FixtureBytes(std::string_view folder, std::string_view name) {
  return ReadFileBytes(FixturePath(folder, name)).value_or("");
}

}  // namespace xj::test
