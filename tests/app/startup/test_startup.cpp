/*
 * Calls the start-up functions directly, with no child process and no display. One test follows
 * the theme option from its text to a theme number and on to a dark preference, first through the
 * plain functions and then through the process-wide option set, which it puts back afterwards. The
 * others follow the install command from recognising its arguments to the exit code and the boxes
 * for each outcome. There a fake stands in for the set-up and records the boxes; the last test
 * takes the real services and reads what they print while no wxApp exists.
 */
#include <gtest/gtest.h>
#include <wx/app.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands/installcommand.h"
#include "app/startup/startup.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/services.h"
#include "baselib/systemoptions.h"

namespace {

TEST(UITheme, OptionValueToThemeAndDarkPreference) {
    struct Case {
        std::wstring value;
        int theme;
        // nullopt means that the theme expresses no preference, which is different from an
        // explicit false for the light one.
        std::optional<bool> dark;
    };
    // Matching is exact: "темная" without ё, a capital first letter and an empty value all fall
    // back to theme 0, the same as "системная".
    const Case cases[] = {
        {L"системная", 0, std::nullopt},
        {L"светлая", 1, false},
        {L"тёмная", 2, true},
        {L"темная", 0, std::nullopt},
        {L"Тёмная", 0, std::nullopt},
        {L"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "theme value #" << (&c - cases));
        EXPECT_EQ(UIThemeFromOptionValue(c.value), c.theme);
        EXPECT_EQ(DarkPreferenceForTheme(c.theme), c.dark);
    }
    // The system set's option is what the program reads.
    VSystemOptions& options = GetSystemOptions();
    // The option set is shared by the whole process, so the value is kept here and restored at the
    // end. The checks in between are EXPECTs, which do not return early and skip the restoring.
    const std::wstring saved = options.GetOption(L"UI_THEME").GetValue();
    for (const auto& c : cases) {
        // Leaves the three recognised values; the spellings that fall back to 0 are covered by the
        // loop above.
        if (c.value.empty() || c.value[0] == L'Т' || c.value == L"темная") continue;
        options.GetOption(L"UI_THEME").SetValue(c.value);
        EXPECT_EQ(GetUITheme(), c.theme);
    }
    options.GetOption(L"UI_THEME").SetValue(saved);
}

TEST(InstallCommand, OnlyTheSingleExactArgument) {
    struct Case {
        std::vector<const wchar_t*> args;
        bool install;
    };
    // Exactly two arguments are accepted, the second being "install" letter for letter: other
    // case, a trailing space or a further word all refuse it.
    const Case cases[] = {
        {{L"trelvik", L"install"}, true},
        {{L"trelvik"}, false},
        {{L"trelvik", L"INSTALL"}, false},
        {{L"trelvik", L"Install"}, false},
        {{L"trelvik", L"install", L"now"}, false},
        {{L"trelvik", L"uninstall"}, false},
        {{L"trelvik", L"install "}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        // The array has no closing null pointer as main's argv has, so the function may read only
        // as many entries as the count says.
        EXPECT_EQ(IsInstallCommandLine(static_cast<int>(c.args.size()), c.args.data()), c.install);
    }
}

// The set-up replaced by a given outcome, the boxes by a record of what they showed.
struct FakeSetUp {
    std::function<void()> outcome;
    int calls = 0;
    std::vector<std::wstring> boxes;

    // The callbacks hold this object's address, so it must stay in place and outlive the services
    // it returns.
    VInstallServices Services() {
        VInstallServices s;
        s.setUpUser = [this] {
            // Counted before the outcome runs, so a set-up that throws is counted too. An empty
            // outcome stands for success.
            ++calls;
            if (outcome) outcome();
        };
        // The prefix of each record tells which of the three callbacks was used, so a right text
        // shown through the wrong one still fails.
        s.showError = [this](const std::wstring& text) { boxes.push_back(L"error: " + text); };
        s.showException = [this](const VException& e) { boxes.push_back(L"exception: " + e.GetText()); };
        s.showStdException = [this](const std::exception& e) { boxes.push_back(L"std: " + StringToWString(e.what())); };
        return s;
    }
};

TEST(InstallCommand, ExitCodeAndBoxForEachOutcome) {
    struct Case {
        const char* name;
        std::function<void()> outcome;
        int exitCode;
        std::vector<std::wstring> boxes;
    };
    // Only the missing server gives 3, and its box shows the fixed text rather than the
    // exception's own "no server". Other failures give 1 and show their own text.
    const Case cases[] = {
        {"user added or granted", nullptr, 0, {}},
        {"no local server", [] { throw VNoLocalServer("no server"); }, 3,
         {std::wstring(L"error: ") + NO_LOCAL_SERVER_TEXT}},
        {"service refusal", [] { throw V_SIMPLE_EXCEPTION(L"Ошибка сервиса", L"нет прав"); }, 1,
         {L"exception: Ошибка сервиса нет прав"}},
        {"standard error", [] { throw std::runtime_error("service error [service.cpp:1]"); }, 1,
         {L"std: service error [service.cpp:1]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSetUp fake;
        fake.outcome = c.outcome;
        EXPECT_EQ(RunInstallCommand(fake.Services()), c.exitCode);
        // The set-up runs once whatever the outcome; a failure is not tried again.
        EXPECT_EQ(fake.calls, 1);
        EXPECT_EQ(fake.boxes, c.boxes);
    }
}

TEST(InstallCommand, WithoutTheToolkitEachBoxIsALineOnStandardError) {
    // Boxes would need a display and a person.
    ASSERT_EQ(wxTheApp, nullptr);
    // These are the real services, taken while wxTheApp is null. The ASSERT above stops the test
    // otherwise, before a box could open and wait for somebody to close it.
    const VInstallServices services = MakeInstallServices();
    testing::internal::CaptureStderr();
    services.showError(NO_LOCAL_SERVER_TEXT);
    // The two parts are printed as one line joined by a space. The bracketed place in the next
    // call is printed because it belongs to the what() text itself.
    services.showException(V_SIMPLE_EXCEPTION(L"Ошибка сервиса", L"нет прав"));
    services.showStdException(std::runtime_error("служба недоступна [users.cpp:7]"));
    // The box texts: the exception's location goes only to the log.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              WStringToUTF8(NO_LOCAL_SERVER_TEXT) + "\nОшибка сервиса нет прав\nслужба недоступна [users.cpp:7]\n");
}

}  // namespace
