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

  // Paths and names in GBK, as older callers hand them over, or in UTF-8.
  // An entry name GBK can hold is stored in GBK with its UTF-8 form in an
  // extra field; any other is stored in UTF-8 with the archive's UTF-8 flag.
  bool Open(const std::string& gbkArchivePath);
  void Add(const std::string& gbkSourcePath, const std::string& gbkEntryName);
  bool OpenUtf8(const std::string& archivePath);
  void AddUtf8(const std::string& sourcePath, const std::string& entryName);
  // Writes every listed entry; `level` is the deflate level (0 to 9) of
  // entries that are not photos; `gbkComment` becomes the archive comment.
  bool Compress(int level, const std::string& gbkComment);
  // Moves the finished archive into place. After a failed Compress the
  // target is removed as well, so that nobody mistakes the empty archive
  // that stands there for the class's photos; without a Compress it is
  // left as it was.
  bool Close();
  // The source (UTF-8) of the first entry the last Compress could not
  // write; empty when none failed.
  const std::string& FailedSource() const { return failedSource_; }

 private:
  struct Entry {
    std::string source;  // UTF-8
    std::string name;    // UTF-8
  };
  void Discard();

  std::string target_;  // UTF-8
  std::string temp_;
  std::vector<Entry> entries_;
  std::string failedSource_;
  enum class Outcome { kNotWritten, kComplete, kFailed } outcome_ = Outcome::kNotWritten;
};

}  // namespace xj::zip
