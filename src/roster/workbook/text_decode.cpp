/*
 * Turns text bytes of uncertain encoding into UTF-8. A byte-order mark decides first, then a
 * declared charset name; failing both, bytes that validate as UTF-8 are kept and any others are
 * read as GBK. HtmlCharset and XmlEncoding find the declared name in an HTML meta tag or an XML
 * declaration.
 */
#include "roster/workbook/text_decode.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/gbk.h"

namespace xj {

// One to four bytes by range: 0x4E2D becomes E4 B8 AD, and 0x1F600 takes the four-byte form.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// ASCII only: bytes outside A to Z, including UTF-8 bytes, compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// from is clamped to the text's length, so a start past the end finds nothing.
size_t FindIgnoringCase(std::string_view text, std::string_view what, size_t from = 0) {
  const auto it = std::search(text.begin() + std::min(from, text.size()), text.end(), what.begin(), what.end(),
                              [](char x, char y) { return Lower(x) == Lower(y); });
  return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

enum class Charset { kUnknown, kUtf8, kUtf16Le, kUtf16Be, kGbk };

// Names match whole and case-insensitively, and "utf-16" and "unicode" are taken as little-endian.
Charset NamedCharset(std::string_view name) {
  for (const char* n : {"utf-8", "utf8"})
    if (SameIgnoringCase(name, n)) return Charset::kUtf8;
  for (const char* n : {"utf-16", "utf-16le", "unicode"})
    if (SameIgnoringCase(name, n)) return Charset::kUtf16Le;
  if (SameIgnoringCase(name, "utf-16be")) return Charset::kUtf16Be;
  for (const char* n : {"gb2312", "gbk", "gb18030", "x-gbk", "cp936", "windows-936", "euc-cn", "hz-gb-2312"})
    if (SameIgnoringCase(name, n)) return Charset::kGbk;
  return Charset::kUnknown;
}

}  // namespace

// Rejects stray continuation bytes, sequences cut off by the end, overlong forms such as C0 80,
// surrogates and values above 0x10FFFF. Empty and pure ASCII input pass.
bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t min;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    if (i + extra >= n) return false;
    uint32_t cp = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += extra + 1;
  }
  return true;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  // Each two-byte unit yields at most three UTF-8 bytes, hence the reservation.
  out.reserve(bytes.size() * 3 / 2);
  const auto unit = [&](size_t i) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<uint32_t>(bigEndian ? a << 8 | b : b << 8 | a);
  };
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = unit(2 * i);
    // A high surrogate followed by a low one combines, so D83D DE00 gives 0x1F600. An unpaired
    // surrogate becomes U+FFFD, as does a trailing odd byte.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && unit(2 * i + 2) >= 0xDC00 && unit(2 * i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(2 * i + 2) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  if (bytes.size() % 2) AppendUtf8(out, 0xFFFD);
  return out;
}

std::string DecodeText(std::string_view bytes, std::string_view declaredCharset) {
  // A byte-order mark overrides any declaration, and the UTF-8 mark is dropped from the result.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
  switch (NamedCharset(declaredCharset)) {
    case Charset::kUtf16Le: return Utf16ToUtf8(bytes, false);
    case Charset::kUtf16Be: return Utf16ToUtf8(bytes, true);
    case Charset::kGbk: return GbkToUtf8(bytes);
    case Charset::kUtf8:  // a wrong declaration is common: the bytes decide
    case Charset::kUnknown: break;
  }
  // Pure ASCII passes IsUtf8 unchanged; only bytes that fail it are read as GBK.
  if (IsUtf8(bytes)) return std::string(bytes);
  return GbkToUtf8(bytes);
}

std::string_view HtmlCharset(std::string_view bytes) {
  // Only the first 4096 bytes are searched. "charset" is looked for anywhere in each meta tag, so
  // both charset="gbk" and content="text/html; charset=gbk" give "gbk". A tag naming no charset
  // moves the search on to the next meta, and the returned view points into bytes.
  const std::string_view head = bytes.substr(0, 4096);
  for (size_t at = FindIgnoringCase(head, "<meta"); at != std::string_view::npos;
       at = FindIgnoringCase(head, "<meta", at + 5)) {
    const size_t end = head.find('>', at);
    const std::string_view tag = head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    const size_t charset = FindIgnoringCase(tag, "charset");
    if (charset == std::string_view::npos) continue;
    size_t i = charset + 7;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '=' || tag[i] == '"' || tag[i] == '\'')) ++i;
    size_t j = i;
    while (j < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[j])) || tag[j] == '-' || tag[j] == '_')) ++j;
    if (j > i) return tag.substr(i, j - i);
  }
  return {};
}

std::string_view XmlEncoding(std::string_view bytes) {
  // Only a declaration at the very start counts. The name is read between matching quotes of
  // either kind, so encoding='GBK' gives "GBK", and a missing or unclosed one gives empty.
  if (bytes.substr(0, 5) != "<?xml") return {};
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  const size_t open = declaration.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return {};
  return declaration.substr(open + 1, close - open - 1);
}

}  // namespace xj
