/*
 * Checks the text of the about box twice: formatted from given version strings, and as ShowAbout
 * puts it in a modal box that is answered in advance. Both times a regular expression has to match
 * the whole text, so an added, missing or reordered line fails.
 */
#include <gtest/gtest.h>
#include <wx/version.h>

#include <cairo.h>
#include <regex>
#include <string>

#include "baselib/text.h"
#include "uilib/ui_test_support.h"
#include "uilib/dialogs/version.h"

namespace {

TEST(VersionTexts, AboutTextNamesTheLibrariesBuiltAgainst) {
    EXPECT_EQ(GetToolkitVersion(), wxString::Format("%d.%d.%d", wxMAJOR_VERSION, wxMINOR_VERSION,
                                                    wxRELEASE_NUMBER).ToStdWstring());
    EXPECT_EQ(GetToolkitVersion().rfind(L"3.2.", 0), 0u);

    const std::wstring text = FormatAboutText(L"Редактор БД\n", L"1.16.0", L"LI-V3.0.11", L"LI-V3.0.11 client");
    const std::string utf8 = WStringToUTF8(text);
    // The day is two digits or a space and one digit, the form that the __DATE__ macro gives.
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

TEST(VersionTexts, AboutBoxAsksTheLibrariesAndTheLocalServerNow) {
    // Answers left by an earlier test are dropped first, and the new one is queued before the
    // modal box opens.
    ui_testing::ModalAnswers().Clear();
    ui_testing::ModalAnswers().Answer(wxID_OK);
    ShowAbout(L"Редактор БД\n");
    const auto seen = ui_testing::ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, wxS("О программе"));
    // The mask keeps only the button bits and the error icon: OK must be the sole button, and
    // other style bits are ignored.
    EXPECT_EQ(seen[0].style & (wxOK | wxCANCEL | wxYES_NO | wxICON_ERROR), wxOK);
    const std::string text = seen[0].message.utf8_string();
    // The version of the running Cairo goes into the pattern with its dots escaped: 1.16.0 becomes
    // 1\.16\.0.
    const std::string cairo = cairo_version_string();
    // The local server answers, or the failure stands on its line.
    const std::regex form("Редактор БД\n\nРевизия 3\\.77\\.29218\nСборка от [^\n]+\nwxWidgets 3\\.2\\.[0-9]+\n"
                          "Cairo " + std::regex_replace(cairo, std::regex("\\."), "\\.") +
                          "\nboost 1_[0-9]+\nЛокальный сервер: (LI-V3\\.[^\n]+|не удалось соединиться: [^\n]*)\n"
                          "Клиент: [^\n]+");
    EXPECT_TRUE(std::regex_match(text, form)) << text;
}

}  // namespace
