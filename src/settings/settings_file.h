// The settings file beside the program: a GBK INI file, read afresh on
// every call and written through at once, nothing kept in memory.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace xj {

class SettingsFile {
 public:
  // The longest value a read returns, in bytes of the file's encoding.
  static constexpr size_t kMaxValueBytes = 10239;

  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  bool Exists() const;

  // The stored value; empty when the file, the section or the key is
  // missing.
  std::string ReadValue(std::string_view section, std::string_view key) const;

  // Creates the file, section or key as needed. The caller may ignore a
  // failure (read-only file, missing folder, a text GBK cannot hold).
  bool WriteValue(std::string_view section, std::string_view key, std::string_view value) const;

  struct Value {
    std::string_view section, key, value;
  };
  // Several values in one write of the file, in this order.
  bool WriteValues(std::initializer_list<Value> values) const;

 private:
  std::string path_;
};

}  // namespace xj
