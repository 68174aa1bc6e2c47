// One way of listing a folder for every part of the program that walks one.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace xj {

// Hands each entry the search pattern matches ("." and ".." left out) to
// `visit`, which may delete the entry it is given. In large batches and
// without short names: under Wine each batch is a round trip to its
// server. Answers whether the listing reached its end (a pattern that
// matches nothing counts); false when the folder cannot be listed or the
// listing broke off.
template <typename Visit>
bool ForEachEntry(const std::wstring& pattern, Visit visit) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") visit(found);
  } while (FindNextFileW(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

}  // namespace xj
