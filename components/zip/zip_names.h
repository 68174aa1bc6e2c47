// How an entry name given by the program is stored in the archive.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace xj::zip {

// The name with every "\" turned into "/", the archive's separator,
// walking GBK character by character: the second byte of a double-byte
// character may be 0x5C and stays as it is.
std::string StoredName(std::string_view gbkName);

// General purpose bit 11: the entry's name is UTF-8.
inline constexpr unsigned long kUtf8NameFlag = 0x800;

// Folder entries end with "/".
bool IsFolderEntry(std::string_view storedName);

// Photos are JPEG already: storing them costs nothing and deflating them
// gains nothing. Anything else is deflated.
bool StoreUncompressed(std::string_view storedName);

// The extra field that carries the name as UTF-8 beside the GBK name, for
// tools that read it: tag 0x7075, version 1, the CRC-32 of the stored
// name, the UTF-8 name. Empty for a name too long for a field.
std::string UnicodePathField(std::string_view storedName, std::string_view utf8Name);

}  // namespace xj::zip
