/*
 * Accepts a path only if it starts with a letter, contains a colon followed by a slash or
 * backslash, and is not exactly three characters once doubled separators are collapsed.
 */
#include "roster/safe_path.h"

#include <string>

namespace xj {
namespace {

void CollapseDoubled(std::string& s, std::string_view pair, char single) {
  for (size_t at; (at = s.find(pair)) != std::string::npos;) s.replace(at, 2, 1, single);
}

}  // namespace

bool IsSafeAbsolutePath(std::string_view path) {
  std::string copy(path);
  CollapseDoubled(copy, "\\\\", '\\');
  CollapseDoubled(copy, "//", '/');
  if (copy.empty()) return false;
  char first = copy[0];
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  if (first < 'A' || first > 'Z') return false;
  if (copy.find(":\\") == std::string::npos && copy.find(":/") == std::string::npos) return false;
  // So "C:\\" collapses to "C:\" and is refused.
  return copy.size() != 3;
}

}  // namespace xj
