/*
 * Implements minizip's file functions over an in-memory window of the file: buffer_ holds the
 * bytes from start_ on, position_ is where minizip believes it is, and fileEnd_ is how far the
 * real file reaches. A write inside the window or just past its end extends it in memory; a write
 * elsewhere, or a window of 4 MiB, flushes it through inner_ with one seek and one write. Seek and
 * Tell only move position_, so the seeks back to rewrite an entry's header stay in memory when
 * they fall inside the window.
 */
#include "buffered_output.h"

#include <algorithm>
#include <cstring>

#include "base/file_io.h"

namespace xj::zip {
namespace {
// 4 << 20 is 4 MiB.
constexpr size_t kFlushAt = 4 << 20;
BufferedOutput& Self(voidpf self) { return *static_cast<BufferedOutput*>(self); }
}  // namespace

zlib_filefunc64_def BufferedOutput::Functions() {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = Open;
  functions.zread_file = Read;
  functions.zwrite_file = Write;
  functions.ztell64_file = Tell;
  functions.zseek64_file = Seek;
  functions.zclose_file = Close;
  functions.zerror_file = Error;
  functions.opaque = this;
  return functions;
}

voidpf ZCALLBACK BufferedOutput::Open(voidpf self, const void* name, int mode) {
  BufferedOutput& out = Self(self);
  WritePoint();
  out.stream_ = out.inner_.zopen64_file(out.inner_.opaque, name, mode);
  out.buffer_.clear();
  out.start_ = out.position_ = out.fileEnd_ = 0;
  out.failed_ = false;
  return out.stream_ ? &out : nullptr;
}

// Reading is not offered; the archive is opened for writing only.
uLong ZCALLBACK BufferedOutput::Read(voidpf, voidpf, void*, uLong) { return 0; }

uLong ZCALLBACK BufferedOutput::Write(voidpf self, voidpf, const void* data, uLong size) {
  BufferedOutput& out = Self(self);
  // An empty buffer starts its window wherever minizip now is.
  if (out.buffer_.empty()) out.start_ = out.position_;
  // Worked: start_ 100 with 50 bytes buffered; a write at 150 appends, a write at 120 overwrites
  // in place, and a write at 200 or 90 flushes first and starts a new window there.
  if (out.position_ < out.start_ || out.position_ > out.start_ + out.buffer_.size()) {
    if (!out.Flush()) return 0;
    out.start_ = out.position_;
  }
  const size_t at = out.position_ - out.start_;
  // An overwrite near the end may run past it; only then does the buffer grow.
  if (at + size > out.buffer_.size()) out.buffer_.resize(at + size);
  std::memcpy(out.buffer_.data() + at, data, size);
  out.position_ += size;
  if (out.buffer_.size() >= kFlushAt && !out.Flush()) return 0;
  return size;
}

ZPOS64_T ZCALLBACK BufferedOutput::Tell(voidpf self, voidpf) { return Self(self).position_; }

long ZCALLBACK BufferedOutput::Seek(voidpf self, voidpf, ZPOS64_T offset, int origin) {
  BufferedOutput& out = Self(self);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: out.position_ = offset; break;
    case ZLIB_FILEFUNC_SEEK_CUR: out.position_ += offset; break;
    case ZLIB_FILEFUNC_SEEK_END:
      // The end is the larger of what was flushed and what is still buffered, since unflushed
      // bytes are not yet in the file.
      out.position_ = std::max(out.fileEnd_, out.start_ + out.buffer_.size()) + offset;
      break;
    default: return -1;
  }
  return 0;
}

int ZCALLBACK BufferedOutput::Close(voidpf self, voidpf) {
  BufferedOutput& out = Self(self);
  const bool flushed = out.Flush();
  const int closed = out.inner_.zclose_file(out.inner_.opaque, out.stream_);
  out.stream_ = nullptr;
  // A failed flush makes Close fail even when the inner close succeeded.
  return flushed ? closed : -1;
}

int ZCALLBACK BufferedOutput::Error(voidpf self, voidpf) {
  BufferedOutput& out = Self(self);
  return out.failed_ || out.inner_.zerror_file(out.inner_.opaque, out.stream_);
}

bool BufferedOutput::Flush() {
  // With nothing buffered, only an earlier failure is reported.
  if (buffer_.empty()) return !failed_;
  const auto size = static_cast<uLong>(buffer_.size());
  WritePoint();
  // failed_ sticks: once set, the short-circuit skips every later seek and write, and each Flush
  // and Error reports it.
  failed_ = failed_ || inner_.zseek64_file(inner_.opaque, stream_, start_, ZLIB_FILEFUNC_SEEK_SET) != 0 ||
            inner_.zwrite_file(inner_.opaque, stream_, buffer_.data(), size) != size;
  fileEnd_ = std::max(fileEnd_, start_ + buffer_.size());
  // The buffer is dropped even on failure, and start_ moves past it, so the next window follows
  // on.
  start_ += buffer_.size();
  buffer_.clear();
  return !failed_;
}

}  // namespace xj::zip
