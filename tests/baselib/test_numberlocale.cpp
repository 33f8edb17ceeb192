// The number locale: a point and no digit groups in wide streams.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/numberlocale.h"
#include "common/waits.h"

namespace {

// Fixed notation with one decimal makes the locale's marks visible: 1234.5 gives "1234.5" with a
// point and no groups, but "1,234.5" with comma groups.
std::wstring Format(const std::locale& locale, double value) {
    std::wostringstream os;
    os.imbue(locale);
    os << std::fixed;
    os.precision(1);
    os << value;
    return os.str();
}

// The locale built while LC_ALL names the given locale.
std::locale MakeUnder(const char* name) {
    const char* previous = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the text getenv returned. From here on the old pointer
    // only tells whether the variable was set at all.
    const std::string saved = previous ? previous : "";
    setenv("LC_ALL", name, 1);
    // Something valid to return if the build throws. The handler only records the failure, so
    // control still reaches the line that restores the environment.
    std::locale made = std::locale::classic();
    try {
        made = MakeNoThSepLocale();
    } catch (...) {
        ADD_FAILURE() << "building the locale threw under " << name;
    }
    previous ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    return made;
}

TEST(NumberLocale, WritesAndReadsPlainNumbers) {
    EXPECT_EQ(Format(NO_TH_SEP_LOCALE, 1234.5), L"1234.5");
    std::wistringstream is(L"1234.5");
    is.imbue(NO_TH_SEP_LOCALE);
    double value = 0;
    is >> value;
    EXPECT_EQ(value, 1234.5);
    // The standard library gives this name to a locale put together from parts, which has no name
    // of its own.
    EXPECT_EQ(NO_TH_SEP_LOCALE.name(), "*");
}

TEST(NumberLocale, GroupSeparatorStopsParsing) {
    // With no digit groups, a comma or a blank simply ends the number: "1,234" yields 1 and the
    // rest stays unread.
    for (const wchar_t* text : {L"1,234", L"1 234"}) {
        std::wistringstream is(text);
        is.imbue(NO_TH_SEP_LOCALE);
        double value = 0;
        is >> value;
        EXPECT_EQ(value, 1) << text;
    }
}

TEST(NumberLocale, RussianUserLocaleKeepsPointAndNoGroups) {
    std::locale russian;
    try {
        russian = std::locale("ru_RU.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    }
    // The Russian locale itself groups and uses a comma ...
    EXPECT_NE(Format(russian, 1234.5), L"1234.5");
    // Only the wide number facet is replaced, so the narrow one still reports the Russian comma.
    const std::locale made = MakeUnder("ru_RU.UTF-8");
    // ... the built locale keeps its other facets but writes and reads plain numbers.
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(made).decimal_point(), ',');
    EXPECT_EQ(Format(made, 1234.5), L"1234.5");
    std::wistringstream is(L"1234.5");
    is.imbue(made);
    double value = 0;
    is >> value;
    EXPECT_EQ(value, 1234.5);
}

TEST(NumberLocale, MissingEnvironmentLocaleFallsBackToClassic) {
    // MakeUnder turns an escaping exception into a failure, so the unknown name has to be absorbed
    // inside MakeNoThSepLocale.
    const std::locale made = MakeUnder("xx_NOWHERE.UTF-8");
    EXPECT_EQ(Format(made, 1234.5), L"1234.5");
}

// The locale is built before main: a process whose environment names a
// locale that is not installed still starts and writes plain numbers.
TEST(NumberLocale, MissingEnvironmentLocaleNeverStopsTheProgram) {
    std::vector<char> self(4096, 0);
    // readlink adds no terminator; the byte held back keeps the buffer's last zero in place.
    ASSERT_GT(readlink("/proc/self/exe", self.data(), self.size() - 1), 0);
    // The child runs just this one test, so it does not start a child of its own.
    std::string filter = "--gtest_filter=NumberLocale.WritesAndReadsPlainNumbers";
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<std::string> environment;
    // The inherited settings are dropped, not merely followed by new ones, because a lookup could
    // find the first of two entries.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LC_ALL=", 0) != 0 && std::string(*e).rfind("LANG=", 0) != 0)
            environment.push_back(*e);
    environment.push_back("LC_ALL=xx_NOWHERE.UTF-8");
    environment.push_back("LANG=xx_NOWHERE.UTF-8");
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete; a later push_back could move the strings
    // and leave them dangling.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // Released before the assertion, which would leave the function on failure.
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_TRUE(testing_support::WaitForChild(pid, status)) << "the program had not ended at the wait's bound";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
