/*
 * Pins the version texts of the current build and checks how version records are ordered. The
 * texts are literals, so they have to change together with the version, build number and date in
 * the library.
 */
#include <gtest/gtest.h>

#include <boost/version.hpp>
#include <regex>
#include <string>

#include "baselib/text.h"
#include "baselib/version.h"

namespace {

TEST(VersionTexts, FormsOfThisBuild) {
    EXPECT_EQ(GetVersionWithDate(), L"3.77[2026-04-21]");
    EXPECT_EQ(GetFullVersion(), L"3.77.29218");
    EXPECT_EQ(GetFullVersionNarrow(), "3.77.29218");
    // 3.77.29218 has 10 characters, which leaves room for 6 more under this limit.
    EXPECT_LT(GetFullVersionNarrow().size(), 17u);
    EXPECT_EQ(GetReleaseChannel(), "stable");
    EXPECT_EQ(VVersion::Current().ToString(), L"3.77.29218");
    EXPECT_EQ(GetBoostVersion(), StringToWString(BOOST_LIB_VERSION));
    EXPECT_TRUE(std::regex_match(WStringToUTF8(GetBoostVersion()), std::regex("1_[0-9]+")));
}

TEST(VersionRecord, Comparisons) {
    struct Case {
        VVersion a;
        VVersion b;
        bool less;
    };
    // The first number that differs decides: 2.99.99999 is below 3.0.0, and the build number
    // counts only when the first two are equal.
    const Case cases[] = {
        {VVersion(3, 77, 29218), VVersion(3, 78, 100), true},
        {VVersion(3, 77, 29218), VVersion(3, 76, 30000), false},
        {VVersion(3, 77, 29218), VVersion(3, 77, 29218), false},
        {VVersion(3, 77, 1), VVersion(3, 77, 2), true},
        {VVersion(2, 99, 99999), VVersion(3, 0, 0), true},
        {VVersion(4, 0, 0), VVersion(3, 99, 99999), false},
        {VVersion(3, 0, 0), VVersion(3, 77, 29218), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUTF8(c.a.ToString()) + " vs " + WStringToUTF8(c.b.ToString()));
        EXPECT_EQ(c.a.Less(c.b), c.less);
        // Never both ways.
        if (c.less) {
            EXPECT_FALSE(c.b.Less(c.a));
        }
    }
    // The default version is 3.0.0. All zeros is a different value and therefore counts as set.
    EXPECT_FALSE(VVersion(3, 0, 0).IsNotDefault());
    EXPECT_TRUE(VVersion(3, 0, 1).IsNotDefault());
    EXPECT_TRUE(VVersion(0, 0, 0).IsNotDefault());
    EXPECT_TRUE(VVersion::Current().IsNotDefault());
}

}  // namespace
