// A Windows INI file held as its lines, read and edited the way the
// system's profile-string functions do, so files stay readable by them.
// Untouched lines keep their bytes; names and values are UTF-8 here and
// GBK in the file (UTF-8 when the file starts with a UTF-8 byte order mark,
// as the profile functions also accept).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xj {

class IniText {
 public:
  explicit IniText(std::string_view fileBytes);

  // The value trimmed of blanks, with one pair of enclosing quotes
  // removed, cut to at most `maxBytes` bytes of the file's encoding;
  // nullopt when the section or key is missing. Names match regardless of
  // ASCII case.
  std::optional<std::string> Value(std::string_view section, std::string_view key, size_t maxBytes) const;

  // Replaces the key's value, or adds the key at the end of its section,
  // or adds the section at the end. False, with nothing changed, when a
  // text cannot be written in the file's encoding.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);

  std::string Bytes() const;

 private:
  struct Line {
    std::string text;  // bytes of the file's encoding, without the line end
    std::string end;   // "\r\n", "\n" or "" for an unterminated last line
  };
  struct Found {
    std::optional<size_t> section;  // index of the section header line
    std::optional<size_t> key;      // index of the key line
    size_t sectionEnd = 0;          // index after the section's last non-blank line
  };

  Found Find(std::string_view section, std::string_view key) const;
  std::string Decode(std::string_view bytes) const;
  std::optional<std::string> Encode(std::string_view utf8) const;

  bool utf8_ = false;
  std::string bom_;
  std::vector<Line> lines_;
};

}  // namespace xj
