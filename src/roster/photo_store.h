// Where a student's photo lives: the photo folder beside the program,
// the file named by the ID number (after the name, when that option is on).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace xj {

// runDirectory + "\images\" + (name when withName) + id + ".jpg", by plain
// concatenation: nothing is cleaned.
std::string PhotoPath(std::string_view runDirectory, bool withName, std::string_view name, std::string_view id);

// Why `fileName` cannot name a file of its own in a folder: the reason, to
// follow the name in a message, or nullopt when it can. Refused are path
// separators and the other characters Windows keeps out of names, control
// characters, "." and "..", a trailing dot or space, and the device names
// (IsDeviceName), with any extension.
std::optional<std::string> FileNameFault(std::string_view fileName);

// Whether Windows takes the name, whatever its extension and blanks before
// it, for a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and
// LPT1 to LPT9, and COM and LPT with a superscript ¹, ² or ³.
bool IsDeviceName(std::string_view fileName);

// PhotoPath, or nullopt when the file name has a FileNameFault: such a
// name is never opened, as it may be a device (reading CON waits for
// console input) or lie outside the photo folder.
std::optional<std::string> SafePhotoPath(std::string_view runDirectory, bool withName, std::string_view name,
                                         std::string_view id);

// The photo's file name alone: (name when withName) + id + ".jpg".
std::string PhotoFileName(bool withName, std::string_view name, std::string_view id);

}  // namespace xj
