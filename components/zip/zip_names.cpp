/*
 * Turns an entry name given by the program into its stored form and decides how the entry is
 * written: as a folder or a file, stored or deflated, and with the 0x7075 extra field that carries
 * its UTF-8 name.
 */
#include "zip_names.h"

#include <zlib.h>

#include "base/text.h"

namespace xj::zip {

std::string StoredName(std::string_view gbkName) {
  std::string out(gbkName);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<uint8_t>(out[i]);
    // A lead byte 0x81–0xFE skips its trail byte, which may be 0x5C; a lead byte that is the last
    // byte is taken alone.
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < out.size()) {
      ++i;  // lead byte: the next byte belongs to the same character
    } else if (byte == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

bool IsFolderEntry(std::string_view storedName) { return !storedName.empty() && storedName.back() == '/'; }

bool StoreUncompressed(std::string_view storedName) {
  // Lowercased so that ".JPG" matches as well.
  const std::string lower = AsciiLower(storedName);
  return IsFolderEntry(lower) || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg");
}

std::string UnicodePathField(std::string_view storedName, std::string_view utf8Name) {
  // The field's size is 16-bit and its data holds a version byte and a 4-byte CRC before the name,
  // hence the 5.
  if (utf8Name.size() > 0xFFFF - 5) return {};  // cannot be said in one field
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(storedName.data()), static_cast<uInt>(storedName.size()));
  const size_t dataSize = 1 + 4 + utf8Name.size();
  std::string field;
  const auto put16 = [&](size_t v) {
    field += static_cast<char>(v & 0xFF);
    field += static_cast<char>(v >> 8 & 0xFF);
  };
  put16(0x7075);
  // Little-endian; worked: a 6-byte UTF-8 name gives a data size of 11 and a field of 15 bytes.
  put16(dataSize);
  field += '\1';
  for (int shift = 0; shift < 32; shift += 8) field += static_cast<char>(crc >> shift & 0xFF);
  field += utf8Name;
  return field;
}

}  // namespace xj::zip
