// The parts of file handling that need no operating system.
#include "base/file_io.h"

namespace xj {

// No separator is added or removed at the join: on POSIX "/a/" and "b" give "/a//b", and an empty
// dir gives the name with a separator in front.
std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  out += kPathSeparator;
  out += name;
  return out;
}

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::vector<std::string> DirectoryLevels(std::string_view path) {
  // Skip the part no one can create: "C:\", "\\server\share\" or "/".
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    start = 2;
  } else if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    // Walks past the server and share names and stops one past the second separator, so for
    // \\srv\sh\x start lands on x; fewer than two separators means a bare share root, which leaves
    // nothing to create.
    int separators = 0;
    for (start = 2; start < path.size() && separators < 2; ++start)
      if (IsPathSeparator(path[start])) ++separators;
    if (separators < 2) return {};
  }
  while (start < path.size() && IsPathSeparator(path[start])) ++start;

  std::vector<std::string> levels;
  // Each separator, and the path's end, closes a level made of the prefix before it; a separator
  // right after another adds none, so "/a//b/" gives "/a" and "/a//b".
  for (size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || IsPathSeparator(path[i])) {
      if (i > start && !IsPathSeparator(path[i - 1])) levels.emplace_back(path.substr(0, i));
    }
  }
  return levels;
}

// Shared by both platforms' RemoveTree.
std::optional<std::string> RemovableTree(std::string_view path) {
  while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  // Matches "C:" alone or followed by one separator; "C:\x" is longer and is allowed.
  const bool bareDrive =
      path.size() >= 2 && path.size() <= 3 && path[1] == ':' && (path.size() == 2 || IsPathSeparator(path[2]));
  if (path.empty() || bareDrive) return std::nullopt;
  // Trailing separators are dropped, but one character always stays, so "/" is kept as "/".
  std::string tree(path);
  while (tree.size() > 1 && IsPathSeparator(tree.back())) tree.pop_back();
  return tree;
}

std::optional<uint32_t> TemporaryFileOwner(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  const size_t mark = name.rfind(".~");
  if (mark == std::string_view::npos || name.size() < kEnd.size() ||
      name.substr(name.size() - kEnd.size()) != kEnd)
    return std::nullopt;
  // The text between ".~" and ".tmp": for "a.xlsx.~1234-7.tmp" it is "1234-7", which gives process
  // 1234.
  const std::string_view middle = name.substr(mark + 2, name.size() - kEnd.size() - mark - 2);
  const size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view process = middle.substr(0, dash), serial = middle.substr(dash + 1);
  // Ten digits at most keeps stoull well inside its range; a ten-digit id above 4294967295 is
  // turned away by the check that follows.
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(process) || !digits(serial)) return std::nullopt;
  const uint64_t id = std::stoull(std::string(process));
  if (id > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<uint32_t>(id);
}

}  // namespace xj
