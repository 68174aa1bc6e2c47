// What the program leaves behind when it fails in a way nothing caught:
// an access violation, or an exception that left a thread. A minidump in a
// folder beside the program, named by the moment, for whoever is asked to
// look; the teacher is told where it is and that saved photos are safe.
#pragma once
#include <windows.h>

#include <string>

namespace xj {

// From now on an uncaught failure in any thread writes its report into
// `folder` (made when needed); `tellUser` says so in a message box.
void InstallCrashReport(const std::string& folder, bool tellUser);

// Writes one report of the current process into `folder`, with the
// failure's context when there is one; its path, empty when none could be
// written.
std::string WriteCrashReport(const std::string& folder, EXCEPTION_POINTERS* failure);

}  // namespace xj
