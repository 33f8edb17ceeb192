#pragma once
// Writing option files of the per-user config folder as other programs do.
#include <string>

namespace app_testing {

// Sets a key of an option file in the config folder: in place, or by writing
// a new file and renaming it over the old one, as editors that keep a backup do.
void SetOptionInFile(const std::wstring& name, const std::string& key, const std::string& value, bool byRename = false);

// The path of an option file in the per-user config folder.
std::string ConfigFile(const wchar_t* name);

}  // namespace app_testing
