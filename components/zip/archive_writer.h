// One archive at a time: entries are listed first and written together;
// the archive is built under a temporary name beside its target and moved
// over the target only when complete, so a failure never leaves a
// half-written archive under the class's name.
#pragma once
#include <string>
#include <vector>

namespace xj::zip {

class ArchiveWriter {
 public:
  ~ArchiveWriter();

  // All paths and names are GBK, as the program hands them over.
  bool Open(const std::string& gbkArchivePath);
  void Add(const std::string& gbkSourcePath, const std::string& gbkEntryName);
  // Writes every listed entry; `level` is the deflate level (0 to 9) of
  // entries that are not photos; `gbkComment` becomes the archive comment.
  bool Compress(int level, const std::string& gbkComment);
  // Moves the finished archive into place. After a failed Compress the
  // target is removed as well, so that nobody mistakes the empty archive
  // that stands there for the class's photos; without a Compress it is
  // left as it was.
  bool Close();

 private:
  struct Entry {
    std::string source;  // UTF-8
    std::string gbkName;
  };
  void Discard();

  std::string target_;  // UTF-8
  std::string temp_;
  std::vector<Entry> entries_;
  enum class Outcome { kNotWritten, kComplete, kFailed } outcome_ = Outcome::kNotWritten;
};

}  // namespace xj::zip
