// Committed fixture files, as a path the test's platform can open.
#pragma once
#include <string>
#include <string_view>

namespace xj::test {

// A folder of the build machine as this test's platform names it: under
// Wine through drive Z:.
std::string HostFolder(std::string_view unixPath);

// tests/fixtures/<folder>/<name>.
std::string FixturePath(std::string_view folder, std::string_view name);

// The file's bytes, or empty text when it cannot be read.
std::string FixtureBytes(std::string_view folder, std::string_view name);

}  // namespace xj::test
