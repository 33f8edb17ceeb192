#include "calclib/rideedits.h"

#include <gtest/gtest.h>

#include <set>

#include "baselib/text.h"

namespace calctest {

void OpenAndEdit(VDataSet& data, const std::string& path, int mode) {
    ASSERT_TRUE(data.Open(VFilePath(StringToWString(path)), mode)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(kLevelCode));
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
    return data.GetParameter(kLevelCode).IsLoaded() ? data.GetParameter(kLevelCode).At(0) : -1;
}

}  // namespace calctest
