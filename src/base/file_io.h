// Files and folders by UTF-8 path. The Windows build goes through the W
// functions, so any name the file system accepts works.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xj {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// dir + separator + name, by plain concatenation.
std::string JoinPath(std::string_view dir, std::string_view name);

bool IsPathSeparator(char c);

// The folders to create, outermost first, so that every level of `path`
// exists: drive roots, UNC share roots and "/" are left out.
std::vector<std::string> DirectoryLevels(std::string_view path);

// True when a file (not a folder) exists at the path.
bool FileExists(const std::string& path);

// True when the path names an existing folder.
bool IsDirectory(const std::string& path);

// Creates every missing level of the path; whether it exists afterwards.
bool EnsureDirectory(const std::string& path);

std::optional<std::string> ReadFileBytes(const std::string& path);

// Writes a temporary file beside the target and moves it over the target
// only when complete, so a crash never leaves a half-written file. A
// read-only target is not replaced.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Deletes a file; a missing file is no error.
bool RemoveFile(const std::string& path);

}  // namespace xj
