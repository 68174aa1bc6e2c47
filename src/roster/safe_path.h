// Guards for deleting the photo folder.
#pragma once
#include <string_view>

namespace xj {

// True for an absolute path on a drive letter that is not the bare root
// of a drive ("C:\", "C:/", also with doubled separators).
bool IsSafeAbsolutePath(std::string_view path);

}  // namespace xj
