// Committed fixture files, as a path the test's platform can open.
#pragma once
#include <string>
#include <string_view>

namespace xj::test {

// tests/fixtures/<folder>/<name>; under Wine through drive Z:.
std::string FixturePath(std::string_view folder, std::string_view name);

// The file's bytes, or empty text when it cannot be read.
std::string FixtureBytes(std::string_view folder, std::string_view name);

}  // namespace xj::test
