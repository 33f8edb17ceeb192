/*
 * Checks how a stored theme name becomes a theme number and a dark preference, and how the install
 * command line is recognised and carried out. The theme cases go through the conversion functions
 * and then through the shared system options. The install cases pass RunInstallCommand the
 * callbacks of FakeServer, which records each step and box text in order, so a test can compare
 * the whole sequence as well as the exit code.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/installcommand.h"
#include "app/startup.h"
#include "baselib/exceptions.h"
#include "baselib/systemoptions.h"

namespace {

// Matching is by exact spelling: "тёмная" gives 2 and a dark preference of true, while "темная"
// with a plain е or a capital first letter falls back to 0 with no preference.
TEST(UITheme, OptionValueToThemeAndDarkPreference) {
    struct Case {
        std::wstring value;
        int theme;
        std::optional<bool> dark;
    };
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
    // The options object outlives this test, so the value found here is put back at the end; a
    // failed EXPECT does not leave the test early and skip that.
    const std::wstring saved = options.GetOption(L"UI_THEME").GetValue();
    for (const auto& c : cases) {
        // Leaves the first three values, which map to 0, 1 and 2; the skipped ones all fall back
        // to 0.
        if (c.value.empty() || c.value[0] == L'Т' || c.value == L"темная") continue;
        options.GetOption(L"UI_THEME").SetValue(c.value);
        EXPECT_EQ(GetUITheme(), c.theme);
    }
    options.GetOption(L"UI_THEME").SetValue(saved);
}

// The count includes the program name, so a match needs exactly two entries; different case, a
// trailing blank or a further argument is refused.
TEST(InstallCommand, OnlyTheSingleExactArgument) {
    struct Case {
        std::vector<const wchar_t*> args;
        bool install;
    };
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
        EXPECT_EQ(IsInstallCommandLine(static_cast<int>(c.args.size()), c.args.data()), c.install);
    }
}

// The database layer and the boxes replaced by a record of what was asked.
struct FakeServer {
    bool server = true;
    bool userThere = false;
    std::function<void()> failure;  // thrown by the user step when set
    std::vector<std::string> calls;
    std::vector<std::wstring> boxes;

    // The callbacks hold a pointer to this object, so it must outlive them. They read the fields
    // when called, not when built.
    VInstallServices Services() {
        VInstallServices s;
        s.checkServiceManager = [this] {
            calls.push_back("check");
            return server;
        };
        s.userExists = [this](const std::string& user) {
            calls.push_back("exists " + user);
            return userThere;
        };
        // The call is recorded before the failure is thrown, so a failing step still shows in the
        // list.
        s.grantAdmin = [this](const std::string& user) {
            calls.push_back("grant " + user);
            if (failure) failure();
        };
        s.addUser = [this](const std::string& user, const std::string& password) {
            calls.push_back("add " + user + " " + password);
            if (failure) failure();
        };
        s.showError = [this](const std::wstring& text) { boxes.push_back(text); };
        s.showException = [this](const VException& e) { boxes.push_back(e.GetText()); };
        // Records a fixed marker instead of the message, enough to tell which of the two exception
        // callbacks ran.
        s.showStdException = [this](const std::exception& e) { boxes.push_back(L"std"); };
        return s;
    }
};

TEST(InstallCommand, PreparesTheProgramUser) {
    struct Case {
        bool server;
        bool userThere;
        int exitCode;
        std::vector<std::string> calls;
    };
    // Without a server the run stops after the check with code 3; otherwise the existence answer
    // picks between adding and granting.
    const Case cases[] = {
        {false, false, 3, {"check"}},
        {true, false, 0, {"check", "exists ZEMT7", "add ZEMT7 KULMA"}},
        {true, true, 0, {"check", "exists ZEMT7", "grant ZEMT7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        FakeServer fake;
        fake.server = c.server;
        fake.userThere = c.userThere;
        EXPECT_EQ(RunInstallCommand(fake.Services()), c.exitCode);
        EXPECT_EQ(fake.calls, c.calls);
        if (c.server) {
            EXPECT_TRUE(fake.boxes.empty());
        } else {
            EXPECT_EQ(fake.boxes, std::vector<std::wstring>{NO_LOCAL_SERVER_TEXT});
        }
    }
}

TEST(InstallCommand, AFailedStepIsShownAndEndsNonZero) {
    FakeServer fake;
    fake.failure = [] { throw V_SIMPLE_EXCEPTION(L"Ошибка сервиса", L"нет прав"); };
    EXPECT_EQ(RunInstallCommand(fake.Services()), 1);
    EXPECT_EQ(fake.boxes, std::vector<std::wstring>{L"Ошибка сервиса нет прав"});

    FakeServer other;
    // An existing user makes the failure come from the grant step, where the first half fails in
    // the add step.
    other.userThere = true;
    other.failure = [] { throw std::runtime_error("service error [service.cpp:1]"); };
    EXPECT_EQ(RunInstallCommand(other.Services()), 1);
    EXPECT_EQ(other.boxes, std::vector<std::wstring>{L"std"});
}

}  // namespace
