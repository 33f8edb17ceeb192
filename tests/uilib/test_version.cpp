/*
 * Checks the version texts against literal values, the ordering of version records, and the About
 * text against the wxWidgets and Boost headers that the tests are compiled with. The version
 * literals here have to change together with the program's version.
 */
#include <gtest/gtest.h>
#include <wx/version.h>

#include <boost/version.hpp>
#include <regex>
#include <string>

#include "baselib/text.h"
#include "uilib/version.h"

namespace {

TEST(VersionTexts, FormsOfThisBuild) {
    EXPECT_EQ(GetVersionWithDate(), L"3.77[2026-04-21]");
    EXPECT_EQ(GetFullVersion(), L"3.77.29218");
    EXPECT_EQ(GetFullVersionNarrow(), "3.77.29218");
    // At most 16 characters are allowed; "3.77.29218" takes 10.
    EXPECT_LT(GetFullVersionNarrow().size(), 17u);
    EXPECT_EQ(GetReleaseChannel(), "stable");
    EXPECT_EQ(VVersion::Current().ToString(), L"3.77.29218");
}

TEST(VersionRecord, Comparisons) {
    struct Case {
        VVersion a;
        VVersion b;
        bool less;
    };
    // The first part that differs decides: 3.77.29218 is less than 3.78.100 although 29218 is
    // greater than 100. Equal records must give false, as a strict order requires.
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
        SCOPED_TRACE(testing::Message() << wxString(c.a.ToString()).utf8_string() << " vs "
                                        << wxString(c.b.ToString()).utf8_string());
        EXPECT_EQ(c.a.Less(c.b), c.less);
        // Never both ways.
        if (c.less) {
            EXPECT_FALSE(c.b.Less(c.a));
        }
    }
    // The record 3.0.0 is the one that counts as default; 0.0.0 does not.
    EXPECT_FALSE(VVersion(3, 0, 0).IsNotDefault());
    EXPECT_TRUE(VVersion(3, 0, 1).IsNotDefault());
    EXPECT_TRUE(VVersion(0, 0, 0).IsNotDefault());
    EXPECT_TRUE(VVersion::Current().IsNotDefault());
}

TEST(VersionTexts, AboutTextNamesTheLibrariesBuiltAgainst) {
    EXPECT_EQ(GetToolkitVersion(), wxString::Format("%d.%d.%d", wxMAJOR_VERSION, wxMINOR_VERSION,
                                                    wxRELEASE_NUMBER).ToStdWstring());
    EXPECT_EQ(GetToolkitVersion().rfind(L"3.2.", 0), 0u);
    EXPECT_EQ(GetBoostVersion(), StringToWString(BOOST_LIB_VERSION));
    EXPECT_TRUE(std::regex_match(WStringToUTF8(GetBoostVersion()), std::regex("1_[0-9]+")));

    const std::wstring text = FormatAboutText(L"Редактор БД\n", L"1.16.0", L"LI-V3.0.11", L"LI-V3.0.11 client");
    const std::string utf8 = WStringToUTF8(text);
    // regex_match has to cover the whole text, so an extra line or a trailing line break fails.
    // The day may start with a blank, as in the form of __DATE__, and the dots are escaped to
    // match dots alone.
    const std::regex form(
        "Редактор БД\n\n"
        "Ревизия 3\\.77\\.29218\n"
        "Сборка от [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
        "wxWidgets 3\\.2\\.[0-9]+\n"
        "Cairo 1\\.16\\.0\n"
        "boost 1_[0-9]+\n"
        "Локальный сервер: LI-V3\\.0\\.11\n"
        "Клиент: LI-V3\\.0\\.11 client");
    EXPECT_TRUE(std::regex_match(utf8, form)) << utf8;
}

}  // namespace
