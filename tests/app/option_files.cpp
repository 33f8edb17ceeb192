/*
 * Replaces one key's line in an option file as bytes, leaving the other lines and all line endings
 * as they were.
 */
#include "app/option_files.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/test_support.h"

namespace app_testing {

void SetOptionInFile(const std::wstring& name, const std::string& key, const std::string& value, bool byRename) {
    const std::string path = WStringToString(VFilePath(VFolders::Instance().GetConfigFolder(), name).GetFullPath());
    std::string text = testing_support::ReadBytes(path);
    // The newline in front keeps a key from matching the tail of a longer one; a key on the very
    // first line is therefore not found.
    const size_t at = text.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    // Without a further line end this is npos, and replace then stops at the end of the text.
    const size_t end = text.find_first_of("\r\n", at + 1);
    text.replace(at + 1, end - at - 1, key + "=" + value);
    if (!byRename) {
        testing_support::WriteBytes(path, text);
        return;
    }
    testing_support::WriteBytes(path + ".new", text);
    boost::filesystem::rename(path + ".new", path);
}

std::string ConfigFile(const wchar_t* name) {
    return WStringToString(VFilePath(VFolders::Instance().GetConfigFolder(), name).GetFullPath());
}

}  // namespace app_testing
