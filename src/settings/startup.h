// The start-up steps that need no window: settings file, start count,
// photo folder.
#pragma once
#include <string>

#include "settings/settings_file.h"

namespace xj {

std::string SettingsPathFor(const std::string& runDirectory);

// The name of the mark one running copy holds for its folder, made from
// the folder's FolderIdentity or, where that cannot be asked, its path: the
// same for every spelling of the path that Windows takes as the same
// (letter case, separators, a trailing separator), different for other
// folders.
std::string OneCopyMarkName(const std::string& runDirectory);
std::string PhotoFolderFor(const std::string& runDirectory);

// Writes the six keys with their defaults, in order, when no settings file
// exists yet; a file that exists is left alone even if keys are missing.
void CreateDefaultSettings(const SettingsFile& settings);

// Adds one to the start count; empty or non-numeric text counts as 0.
void CountStart(const SettingsFile& settings);

// Creates the photo folder when it is not a folder yet; a file of that
// name in the way is passed over in silence.
void EnsurePhotoFolder(const std::string& runDirectory);

// Removes the temporary files of ours (see TemporaryNameBeside) that a run
// killed half way left beside the program and among the photos; those of a
// copy of the program that still runs are kept.
void RemoveStaleTemporaryFiles(const std::string& runDirectory);

// Whether a new file can be created in the folder, found by writing a
// probe file and removing it: permissions alone do not tell (a locked
// volume, a read-only share).
bool FolderAcceptsNewFile(const std::string& folder);

}  // namespace xj
