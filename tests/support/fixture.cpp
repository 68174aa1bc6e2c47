/*
 * Maps the build machine's fixture paths to ones the test platform opens, and reads fixture files.
 */
#include "support/fixture.h"

#include "base/file_io.h"

namespace xj::test {

std::string HostFolder(std::string_view unixPath) {
  std::string path(unixPath);
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
  // For example, /a/b becomes Z:\a\b.
  path = "Z:" + path;
#endif
  return path;
}

std::string FixturePath(std::string_view folder, std::string_view name) {
  return JoinPath(HostFolder(JoinPath(XJ_FIXTURES, folder)), name);
}

std::string FixtureBytes(std::string_view folder, std::string_view name) {
  return ReadFileBytes(FixturePath(folder, name)).value_or("");
}

}  // namespace xj::test
