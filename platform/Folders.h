#pragma once
// Well-known folders and folder creation. Paths are UTF-8 with "/" as separator.
#include <string>

namespace platform {

// $XDG_DATA_HOME, else $HOME/.local/share; created when missing. No trailing "/". Empty when no home is
// known.
std::string GetRoamingAppDataFolder();

// Folder of the loaded file (library or program) that contains the address, with a trailing "/"; empty when
// unknown.
std::string GetModuleDirectory(const void* addressInModule);

// Folder of the running program, with a trailing "/"; empty when unknown.
std::string GetProgramDirectory();

// Creates every missing folder of the path from the left. Stops at the first level that is neither an
// existing folder nor can be created; true when the whole path exists as a folder afterwards.
bool CreateFolderPath(const std::string& folder);

}  // namespace platform
