// Text files in whatever encoding a school's computer wrote them, to
// UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace xj {

// A byte-order mark decides (UTF-8, UTF-16 LE or BE, the mark removed);
// otherwise the charset the document declares, when it is one of UTF-8,
// UTF-16 or the GBK family; otherwise valid UTF-8 stays UTF-8 and anything
// else is read as GBK.
std::string DecodeText(std::string_view bytes, std::string_view declaredCharset = {});

// The charset an HTML document declares in its first 4 KB (a meta tag's
// charset=...), or empty.
std::string_view HtmlCharset(std::string_view bytes);

// The encoding an XML declaration names, or empty.
std::string_view XmlEncoding(std::string_view bytes);

bool IsUtf8(std::string_view bytes);

// One code point, as UTF-8, at the end of `out`.
void AppendUtf8(std::string& out, uint32_t c);

// Bytes of UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace xj
