// GBK (code page 936) at the edges where a file format demands it; the
// program itself keeps UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace xj {

// nullopt when the text holds a character GBK lacks or is not UTF-8: such
// text is refused on purpose, never turned into "?".
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// Bytes that are not GBK become U+FFFD, one per byte; the rest converts.
std::string GbkToUtf8(std::string_view gbk);

// Platform converters of whole runs; false when any part fails.
bool StrictGbkToUtf8(std::string_view gbk, std::string& out);
bool StrictUtf8ToGbk(std::string_view utf8, std::string& out);

}  // namespace xj
