// A fresh folder for one test, with Chinese characters and a space in its
// name as teachers' folders have; removed with its content afterwards.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace xj::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const;
  // Names of the entries directly inside, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace xj::test
