#include "settings/settings_file.h"

#include "base/file_io.h"
#include "settings/ini_text.h"

namespace xj {

bool SettingsFile::Exists() const { return FileExists(path_); }

std::string SettingsFile::ReadValue(std::string_view section, std::string_view key) const {
  const auto bytes = ReadFileBytes(path_);
  if (!bytes) return {};
  return IniText(*bytes).Value(section, key, kMaxValueBytes).value_or(std::string());
}

bool SettingsFile::WriteValue(std::string_view section, std::string_view key, std::string_view value) const {
  return WriteValues({{section, key, value}});
}

bool SettingsFile::WriteValues(std::initializer_list<Value> values) const {
  if (IsDirectory(path_)) return false;
  const auto stored = ReadFileBytes(path_);
  // A file that is there but cannot be read (another program holds it shut
  // for a moment) is left alone: written from nothing once the move gets
  // through, it would keep this value and lose every other key.
  if (!stored && FileExists(path_)) return false;
  IniText ini(stored.value_or(std::string()));
  for (const Value& v : values)
    if (!ini.SetValue(v.section, v.key, v.value)) return false;
  // What the file already holds is not written again: every write is
  // flushed to the disk, and a row change (which applies the category
  // again) would otherwise pay four flushes for values that stay.
  if (stored && ini.Bytes() == *stored) return true;
  return ReplaceFileContents(path_, ini.Bytes());
}

}  // namespace xj
