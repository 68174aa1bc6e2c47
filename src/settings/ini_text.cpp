/*
 * Splits the file into lines, each keeping its own line end, and takes a leading UTF-8 byte order
 * mark as the sign that the file is UTF-8 rather than GBK. Find reads every line through Decode
 * and Interpret to locate the first section of a name and the first key in it. Value and SetValue
 * both start from Find, and SetValue rewrites or inserts only the lines it needs. Bytes joins the
 * mark and the lines again, so lines never edited come back byte for byte.
 */
#include "settings/ini_text.h"

#include "base/gbk.h"
#include "base/text.h"

namespace xj {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";

// What a line is, read in UTF-8 where no ASCII byte hides inside a
// character (in GBK "[" and "]" can be trail bytes).
struct LineMeaning {
  enum Kind { kBlank, kComment, kSection, kEntry } kind = kBlank;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed
  bool hasValue = false;
};

// A line starting with ';' is a comment and one starting with '[' is a section. Any other
// non-blank line is an entry: its key runs to the first '=', and without an '=' the whole line is
// the key with hasValue false. For example, "  [ 位置设置 ]x" gives the section name "位置设置".
LineMeaning Interpret(std::string_view utf8) {
  LineMeaning m;
  const std::string_view t = TrimBlanks(utf8);
  if (t.empty()) return m;
  if (t.front() == ';') {
    m.kind = LineMeaning::kComment;
  } else if (t.front() == '[') {
    m.kind = LineMeaning::kSection;
    const size_t close = t.find(']');
    // The length is close - 1 because the name starts after '['. "[]" gives an empty name, and
    // with no ']' the name runs to the end of the line.
    m.name = TrimBlanks(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else {
    m.kind = LineMeaning::kEntry;
    const size_t eq = t.find('=');
    m.name = TrimBlanks(t.substr(0, eq));
    if (eq != std::string_view::npos) {
      m.hasValue = true;
      m.value = TrimBlanks(t.substr(eq + 1));
    }
  }
  return m;
}

std::string_view StripQuotes(std::string_view v) {
  // Both ends must hold the same quote character. "'a\"" and a single quote character are returned
  // as they are.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Cuts UTF-8 text so that its bytes in the file's encoding stay within
// `maxBytes`, never in the middle of a character.
std::string CutToBytes(std::string_view utf8, size_t maxBytes, bool fileIsUtf8) {
  std::string out;
  size_t used = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    // The length comes from the lead byte alone. A stray continuation byte counts as one byte, so
    // the loop always moves forward.
    const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view ch = utf8.substr(pos, len);
    // In a GBK file, a non-ASCII character costs 2 bytes, or 4 when it takes four in UTF-8. For
    // example, "班级" with maxBytes 3 keeps "班": 2 fits, and 2 + 2 would not.
    const size_t cost = fileIsUtf8 || len == 1 ? ch.size() : (len == 4 ? 4 : 2);
    if (used + cost > maxBytes) break;
    used += cost;
    out += ch;
    pos += len;
  }
  return out;
}

}  // namespace

IniText::IniText(std::string_view bytes) {
  // The mark is kept in bom_ so that Bytes writes it back, and it is removed from the text before
  // lines are split.
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    utf8_ = true;
    bom_ = kUtf8Bom;
    bytes.remove_prefix(kUtf8Bom.size());
  }
  while (!bytes.empty()) {
    const size_t nl = bytes.find('\n');
    std::string_view text = bytes.substr(0, nl);
    std::string end;
    // "\r\n" and "\n" are recorded as they were. A file ending in a newline yields no empty last
    // line, because the loop stops when the bytes run out.
    if (nl != std::string_view::npos) {
      end = "\n";
      if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        end = kNewLine;
      }
      bytes.remove_prefix(nl + 1);
    } else {
      bytes = {};
    }
    lines_.push_back({std::string(text), end});
  }
}

std::string IniText::Decode(std::string_view bytes) const { return utf8_ ? std::string(bytes) : GbkToUtf8(bytes); }

std::optional<std::string> IniText::Encode(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  return Utf8ToGbk(utf8);
}

IniText::Found IniText::Find(std::string_view section, std::string_view key) const {
  Found found;
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string utf8 = Decode(lines_[i].text);
    const LineMeaning m = Interpret(utf8);
    if (m.kind == LineMeaning::kSection) {
      if (inSection) break;  // the first section of that name is the one used
      inSection = AsciiEqualNoCase(m.name, section);
      if (inSection) {
        found.section = i;
        found.sectionEnd = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    // Blank lines do not move sectionEnd, so a key added later goes before the blank lines that
    // end the section.
    if (m.kind != LineMeaning::kBlank) found.sectionEnd = i + 1;
    // Only the first matching key counts. Keys above any section header never match.
    if (m.kind == LineMeaning::kEntry && !found.key && AsciiEqualNoCase(m.name, key)) found.key = i;
  }
  return found;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key, size_t maxBytes) const {
  const Found found = Find(section, key);
  if (!found.key) return std::nullopt;
  const std::string utf8 = Decode(lines_[*found.key].text);
  const LineMeaning m = Interpret(utf8);
  // The value is cut in UTF-8, but the byte limit is counted as the file's encoding would store
  // it.
  return CutToBytes(StripQuotes(m.value), maxBytes, utf8_);
}

bool IniText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const auto encodedSection = Encode(section);
  const auto encodedKey = Encode(key);
  const auto encodedValue = Encode(value);
  // All three texts are encoded before anything changes, so a text GBK cannot hold leaves every
  // line as it was.
  if (!encodedSection || !encodedKey || !encodedValue) return false;

  const Found found = Find(section, key);
  if (found.key) {
    // Keep the key as the file spells it.
    const std::string utf8 = Decode(lines_[*found.key].text);
    const auto keyAsWritten = Encode(Interpret(utf8).name);
    // The line is rewritten as key=value. Spaces around '=' and any quotes from the old line are
    // not kept.
    lines_[*found.key].text = keyAsWritten.value_or(*encodedKey) + "=" + *encodedValue;
    return true;
  }
  const Line entry{*encodedKey + "=" + *encodedValue, std::string(kNewLine)};
  if (found.section) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(found.sectionEnd), entry);
    // The line before the insertion may have been the file's unterminated last line. It gets a
    // line end so the new entry starts on its own line.
    if (lines_[found.sectionEnd - 1].end.empty()) lines_[found.sectionEnd - 1].end = kNewLine;
    return true;
  }
  if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = kNewLine;
  lines_.push_back({"[" + *encodedSection + "]", std::string(kNewLine)});
  lines_.push_back(entry);
  return true;
}

std::string IniText::Bytes() const {
  // Starts from the mark so a UTF-8 file keeps it.
  std::string out = bom_;
  for (const Line& line : lines_) out += line.text + line.end;
  return out;
}

}  // namespace xj
