/*
 * Makes one in-memory edit to a ride and checks its traces: in the data set that holds it, and in
 * the file as a separate data set reads it. The remaining helpers locate the level's stored bytes
 * and overwrite bytes in the file directly, bypassing the data set.
 */
#include "calclib/rideedits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "baselib/text.h"
#include "calclib/dataset/mainfile.h"
#include "z7flib/parameterregistry.h"

namespace calctest {

// A failed ASSERT returns from this function only; the calling test runs on unless it checks for
// the failure itself.
void OpenAndEdit(VDataSet& data, const std::string& path, int mode) {
    ASSERT_TRUE(data.Open(VFilePath(StringToWString(path)), mode)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(kLevelCode));
    // If the sample already held the edited value, a lost edit could not be told from a saved one.
    ASSERT_NE(data.GetParameter(kLevelCode).At(0), kEditedLevel);
    data.GetParameter(kLevelCode).At(0) = kEditedLevel;
    data.SetChanged(kLevelCode);
}

void ExpectEditKept(VDataSet& data) {
    EXPECT_EQ(data.GetChangedCodes(), std::set<std::int32_t>{kLevelCode});
    EXPECT_TRUE(data.IsLoaded(kLevelCode));
    EXPECT_EQ(data.GetParameter(kLevelCode).At(0), kEditedLevel);
}

float SavedLevel(const std::string& path) {
    VDataSet data;
    EXPECT_TRUE(data.Open(VFilePath(StringToWString(path)), 1)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.Load(kLevelCode)) << WStringToUTF8(data.GetErrorText());
    // The fallback of -1 differs from kEditedLevel, so a failed load cannot pass for a saved edit.
    return data.GetParameter(kLevelCode).IsLoaded() ? data.GetParameter(kLevelCode).At(0) : -1;
}

std::uint64_t LevelDataOffset(const std::string& path) {
    VMainFile file;
    file.Open(StringToWString(path), 1);
    const auto type = static_cast<std::uint32_t>(GetParameterBlockType(kLevelCode));
    const std::int64_t index = file.FindBlock(type, 0);
    EXPECT_GE(index, 0) << "no level block in " << path;
    return index < 0 ? 0 : file.GetBlock(static_cast<std::size_t>(index)).offset + 128 + 64;
}

void WriteTimeKept(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0) << path;
    struct stat before {};
    // The times must be read before the write, which changes them.
    ASSERT_EQ(::fstat(other, &before), 0);
    // EXPECT rather than ASSERT, so that a short write still goes on to restore the times and
    // close the descriptor.
    EXPECT_EQ(::pwrite(other, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(::futimens(other, times), 0);
    ::close(other);
}

}  // namespace calctest
