// minizip's writes gathered in memory. minizip writes every header field
// on its own and seeks back to finish each entry's header; under some
// systems each of those is a call into the kernel, which for thousands of
// photos costs more than the data. Writes and seeks land in a buffer that
// goes to the file in large pieces.
#pragma once
#include <minizip/ioapi.h>

#include <cstdint>
#include <vector>

namespace xj::zip {

class BufferedOutput {
 public:
  // `inner` writes the file itself.
  explicit BufferedOutput(const zlib_filefunc64_def& inner) : inner_(inner) {}
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  // Functions for zipOpen2_64 that write through this buffer; one archive
  // at a time, opened for writing only.
  zlib_filefunc64_def Functions();

 private:
  static voidpf ZCALLBACK Open(voidpf self, const void* name, int mode);
  static uLong ZCALLBACK Read(voidpf self, voidpf stream, void* data, uLong size);
  static uLong ZCALLBACK Write(voidpf self, voidpf stream, const void* data, uLong size);
  static ZPOS64_T ZCALLBACK Tell(voidpf self, voidpf stream);
  static long ZCALLBACK Seek(voidpf self, voidpf stream, ZPOS64_T offset, int origin);
  static int ZCALLBACK Close(voidpf self, voidpf stream);
  static int ZCALLBACK Error(voidpf self, voidpf stream);
  bool Flush();

  zlib_filefunc64_def inner_;
  voidpf stream_ = nullptr;
  std::vector<uint8_t> buffer_;  // the file's bytes from start_ on
  uint64_t start_ = 0;
  uint64_t position_ = 0;
  uint64_t fileEnd_ = 0;
  bool failed_ = false;
};

}  // namespace xj::zip
