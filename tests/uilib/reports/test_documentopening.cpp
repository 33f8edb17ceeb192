// Where documents go and how they open: the command split into arguments
// without a shell, "%f" replaced inside them, the fallback to xdg-open when a
// command cannot start or, however late, ends with a failing status, the
// failure of both and the report view that then shows the report; the save
// folder by the option SAVE_MODE.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/dirdlg.h>
#include <wx/frame.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "uilib/reports/documentopening.h"
#include "uilib/real_input.h"
#include "uilib/reports/reportview.h"
#include "uilib/ui_test_support.h"

namespace {

namespace fs = boost::filesystem;
using Args = std::vector<std::wstring>;

TEST(DocumentOpening, CommandLinesSplitAsAShellWouldWithoutOne) {
    const struct {
        const wchar_t* command;
        Args arguments;
    } cases[] = {
        {L"cmd /C start winword /p\"%f\" \"%f\"", {L"cmd", L"/C", L"start", L"winword", L"/p%f", L"%f"}},
        {L"  viewer   'two words'  \"it's\" ", {L"viewer", L"two words", L"it's"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"\" x", {L"", L"x"}},
        {L"C:\\Program Files\\x.exe %f", {L"C:\\Program", L"Files\\x.exe", L"%f"}},
        {L"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.command), c.arguments) << WStringToUTF8(c.command);
    EXPECT_EQ(MakeOpenArguments(L"cmd /C start winword /p\"%f\" \"%f\"", L"/r/a b.html"),
              (Args{L"cmd", L"/C", L"start", L"winword", L"/p/r/a b.html", L"/r/a b.html"}));
    EXPECT_EQ(MakeOpenArguments(L"viewer --no-file", L"/r/x"), (Args{L"viewer", L"--no-file"}));
}

// Programs in folders of the test's own that write their arguments, a line
// each, into a file; PATH names only the folders the case gives.
class OpenWithRecorder : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        Recorder(tools_.File("record"), tools_.File("record.args"));
        fs::create_directories(fallback_.File("bin"));
        Recorder(fallback_.File("bin/xdg-open"), fallback_.File("xdg.args"));
    }
    void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

    static void Recorder(const std::string& program, const std::string& output) {
        testing_support::WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + output +
                                                 ".part'\nmv '" + output + ".part' '" + output + "'\n");
        chmod(program.c_str(), 0755);
    }
    // A program that adds its first argument as a line to the file and ends
    // with the status; given a release file, only once that file is there,
    // and it writes the file's name with ".taken" added as it ends.
    static void Failing(const std::string& program, const std::string& runs, int status,
                        const std::string& release = "") {
        const std::string wait = release.empty() ? ""
                                                 : "while [ ! -e '" + release + "' ]; do /bin/sleep 0.05; done\n" +
                                                       "printf '' > '" + release + ".taken'\n";
        testing_support::WriteBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + runs + "'\n" + wait +
                                                 "exit " + std::to_string(status) + "\n");
        chmod(program.c_str(), 0755);
    }
    // The report views open now.
    static std::vector<VReportView*> Views() {
        std::vector<VReportView*> views;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* view = dynamic_cast<VReportView*>(window)) views.push_back(view);
        return views;
    }
    // Lets the toolkit run until a report view opens; the views then open.
    static std::vector<VReportView*> AwaitViews() {
        EXPECT_TRUE(ui_testing::RealInput::Until([] { return !Views().empty(); })) << "no report view opened";
        return Views();
    }
    // The command line as the log shows it.
    static std::wstring MakeOpenLine(const std::wstring& command, const std::string& path) {
        return boost::replace_all_copy(command, L"%f", UTF8ToWString(path));
    }
    void UsePath(const std::string& folders) { setenv("PATH", folders.c_str(), 1); }

    // The lines the program wrote, once it has written them; a failure when it
    // wrote nothing within the wait's bound.
    static std::vector<std::string> Recorded(const std::string& output) {
        std::vector<std::string> lines;
        if (!testing_support::WaitUntil([&] { return fs::exists(output); })) {
            ADD_FAILURE() << "nothing was written to " << output;
            return lines;
        }
        std::string all = testing_support::ReadBytes(output), line;
        for (char c : all) {
            if (c != '\n') {
                line += c;
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        return lines;
    }

    testing_support::TempFolder tools_{"trelvik-open"};
    testing_support::TempFolder fallback_{"trelvik-xdg"};
    std::string savedPath_;
};

TEST_F(OpenWithRecorder, ThePathIsOneArgumentAndNothingRunsFromIt) {
    UsePath(fallback_.File("bin") + ":/usr/bin:/bin");
    const std::string witness = tools_.File("ran");
    const std::string document = tools_.File("отчёт \"1\"; $(touch " + witness + ") `touch " + witness + "`.html");
    testing_support::LogCapture log;
    OpenDocument(UTF8ToWString(tools_.File("record") + " %f --file=%f"), UTF8ToWString(document));
    EXPECT_EQ(Recorded(tools_.File("record.args")), (std::vector<std::string>{document, "--file=" + document}));
    EXPECT_FALSE(fs::exists(witness));
    EXPECT_FALSE(fs::exists(fallback_.File("xdg.args")));
    EXPECT_EQ(log.Lines(4), std::vector<std::wstring>{L"Выполнение команды: " + UTF8ToWString(tools_.File("record")) +
                                                       L" " + UTF8ToWString(document) + L" --file=" +
                                                       UTF8ToWString(document)});
}

// A command that cannot start gives way to the system's program; the log
// says so where the user reads it.
TEST_F(OpenWithRecorder, ACommandThatCannotStartGivesWayToXdgOpen) {
    UsePath(fallback_.File("bin") + ":/usr/bin:/bin");
    const std::string document = tools_.File("a b.html");
    for (const std::wstring command : {L"cmd /C start explorer \"%f\"", L"", L"/no/such/program %f"}) {
        SCOPED_TRACE(WStringToUTF8(command));
        fs::remove(fallback_.File("xdg.args"));
        testing_support::LogCapture log;
        OpenDocument(command, UTF8ToWString(document));
        EXPECT_EQ(Recorded(fallback_.File("xdg.args")), std::vector<std::string>{document});
        const auto lines = log.Lines(2);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], L"Не удалось выполнить команду \"" + MakeOpenLine(command, document) +
                                L"\". Попытка открыть отчетную форму командой по умолчанию...");
    }
}

// A command of the session's opener that ends with a failing status, at
// whatever time, gives way to the system's program as one that cannot
// start does; the window is not held up meanwhile, and the report opens
// the system's way without the report view.
TEST_F(OpenWithRecorder, ACommandThatEndsFailingGivesWayToXdgOpenWheneverItEnds) {
    UsePath(fallback_.File("bin") + ":/usr/bin:/bin");
    const std::string document = tools_.File("a b.html"), release = tools_.File("release");
    Failing(tools_.File("fails"), tools_.File("fails.runs"), 3, release);
    const std::wstring command = UTF8ToWString(tools_.File("fails")) + L" %f";
    testing_support::LogCapture log;
    VReportOpener opener;
    opener.Open(nullptr, command, UTF8ToWString(document), L"Отчёт");
    // Open has returned while the command still runs.
    ui_testing::PumpEvents();
    EXPECT_FALSE(fs::exists(fallback_.File("xdg.args")));
    testing_support::WriteBytes(release, "");
    ASSERT_TRUE(ui_testing::RealInput::Until([&] { return fs::exists(fallback_.File("xdg.args")); }))
        << "xdg-open was never called";
    EXPECT_EQ(Recorded(fallback_.File("xdg.args")), std::vector<std::string>{document});
    EXPECT_EQ(testing_support::ReadBytes(tools_.File("fails.runs")), document + "\n");
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{L"Не удалось выполнить команду \"" +
                                                       MakeOpenLine(command, document) +
                                                       L"\" (код завершения 3). Попытка открыть отчетную форму "
                                                       L"командой по умолчанию..."});
    ui_testing::PumpEvents();
    EXPECT_TRUE(Views().empty());
    EXPECT_TRUE(ui_testing::ModalAnswers().TakeSeen().empty());
}

// Neither the command nor the system's program can start, whether the
// command is the system's own or another.
TEST_F(OpenWithRecorder, BothFailingToStartIsAnError) {
    const std::string document = tools_.File("a.html");
    UsePath(tools_.File("nothing-here"));
    for (const std::wstring command : {L"cmd /C start explorer \"%f\"", L"xdg-open \"%f\""}) {
        SCOPED_TRACE(WStringToUTF8(command));
        try {
            OpenDocument(command, UTF8ToWString(document));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Не удалось выполнить команду по умолчанию. xdg-open \"" +
                                                      document + "\" [documentopening.cpp:",
                                                  0),
                      0u)
                << e.what();
        }
    }
}

// Without a program that opens documents, the report shows in the program's
// own view; the user is told why once, the log every time. The system's
// program that is there but ends with a failing status counts as none,
// however late it ends, and is not run a second time for the same report.
TEST_F(OpenWithRecorder, WithoutAnOpenerTheReportViewShowsItAndSaysWhyOnce) {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    const std::string document = tools_.File("отчёт.html");
    testing_support::WriteBytes(document, "<html><body>Отчёт</body></html>");
    const std::string release = tools_.File("release");
    Failing(tools_.File("fails"), tools_.File("fails.runs"), 5, release);
    const std::wstring lateCommand = UTF8ToWString(tools_.File("fails")) + L" %f";
    const struct {
        std::string path;
        std::wstring command;
        // The programs end only when the test lets them.
        bool late;
        const wchar_t* why;
    } cases[] = {
        {tools_.File("nothing-here"), L"cmd /C start explorer \"%f\"", false,
         L"Не найдена программа, которая открывает отчеты (xdg-open из пакета xdg-utils)."},
        {fallback_.File("bin"), DEFAULT_OPEN_COMMAND, false,
         L"Программа, которая открывает отчеты (xdg-open), завершилась с ошибкой (код 3)."},
        // A command of the user's that fails late, then the system's program.
        {fallback_.File("bin"), lateCommand, true,
         L"Программа, которая открывает отчеты (xdg-open), завершилась с ошибкой (код 3)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUTF8(c.command));
        UsePath(c.path);
        fs::remove(fallback_.File("xdg.runs"));
        fs::remove(release);
        Failing(fallback_.File("bin/xdg-open"), fallback_.File("xdg.runs"), 3, c.late ? release : "");
        ui_testing::ModalAnswers().Clear();
        ui_testing::ModalAnswers().Answer(wxID_OK);
        testing_support::LogCapture log;
        VReportOpener opener;
        for (int run = 0; run < 2; ++run) {
            opener.Open(nullptr, c.command, UTF8ToWString(document), L"Отчёт");
            if (c.late && run == 0) {
                // Neither has ended: nothing is shown yet, and the window goes on.
                ui_testing::PumpEvents();
                EXPECT_TRUE(Views().empty());
                EXPECT_FALSE(fs::exists(fallback_.File("xdg.runs")));
                testing_support::WriteBytes(release, "");
            }
            const std::vector<VReportView*> views = AwaitViews();
            ASSERT_EQ(views.size(), 1u) << run;
            EXPECT_EQ(views[0]->GetPath(), UTF8ToWString(document));
            EXPECT_EQ(views[0]->GetTitle(), wxS("Отчёт"));
            views[0]->Destroy();
            ui_testing::PumpEvents();
        }
        const auto seen = ui_testing::ModalAnswers().TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, wxString(NO_OPENER_CAPTION));
        EXPECT_EQ(seen[0].message, wxString(std::wstring(c.why) + L" Отчеты будут показаны во встроенном просмотре."));
        const auto warnings = log.Lines(2);
        // Each report: the command's failure, then the default's.
        ASSERT_EQ(warnings.size(), 4u);
        EXPECT_EQ(warnings[0].rfind(L"Не удалось выполнить команду \"", 0), 0u) << warnings[0];
        EXPECT_EQ(warnings[1], L"Не удалось выполнить команду по умолчанию. xdg-open \"" +
                                                UTF8ToWString(document) + L"\" " + c.why +
                                                L" Отчет показан во встроенном просмотре.");
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u);
        if (c.path != tools_.File("nothing-here")) {
            EXPECT_EQ(testing_support::ReadBytes(fallback_.File("xdg.runs")), document + "\n" + document + "\n");
        }
    }
    EXPECT_EQ(testing_support::ReadBytes(tools_.File("fails.runs")), document + "\n" + document + "\n");
}

// What closes before a late failure is heard: a parent window that has gone
// leaves the report view without one; an opener that has gone (the main
// window closed) hears nothing more, and nothing is shown.
TEST_F(OpenWithRecorder, ALateFailureOutlivesItsWindowButNotItsOpener) {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    const std::string document = tools_.File("отчёт.html"), release = tools_.File("release");
    testing_support::WriteBytes(document, "<html><body>Отчёт</body></html>");
    Failing(fallback_.File("bin/xdg-open"), fallback_.File("xdg.runs"), 3, release);
    UsePath(fallback_.File("bin"));
    ui_testing::ModalAnswers().Clear();
    {
        VReportOpener opener;
        opener.Open(nullptr, DEFAULT_OPEN_COMMAND, UTF8ToWString(document), L"Отчёт");
    }
    testing_support::WriteBytes(release, "");
    ASSERT_TRUE(ui_testing::RealInput::Until([&] { return fs::exists(release + ".taken"); }))
        << "the command never took its release";
    // Time for the end to be heard, were anyone listening.
    ui_testing::PumpEvents(50);
    EXPECT_TRUE(Views().empty());
    EXPECT_TRUE(ui_testing::ModalAnswers().TakeSeen().empty());

    fs::remove(release);
    VReportOpener opener;
    auto* parent = new wxFrame(nullptr, wxID_ANY, wxS("Главное окно"));
    opener.Open(parent, DEFAULT_OPEN_COMMAND, UTF8ToWString(document), L"Отчёт");
    parent->Destroy();
    ui_testing::PumpEvents();
    ui_testing::ModalAnswers().Answer(wxID_OK);
    testing_support::WriteBytes(release, "");
    const std::vector<VReportView*> views = AwaitViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->GetParent(), nullptr);
    EXPECT_EQ(views[0]->GetPath(), UTF8ToWString(document));
    views[0]->Destroy();
    ui_testing::PumpEvents();
    EXPECT_EQ(ui_testing::ModalAnswers().TakeSeen().size(), 1u);
}

// The process-wide system set with the mode and folder given, put back afterwards.
class SaveFolder : public testing::Test {
protected:
    void SetUp() override {
        SetInitialized<VSystemOptions>();
        ui_testing::ModalAnswers().Clear();
    }
    void TearDown() override {
        GetSystemOptions().GetOption(L"SAVE_MODE").ResetToDefault();
        GetSystemOptions().GetOption(L"SAVE_FOLDER").ResetToDefault();
        EXPECT_EQ(ui_testing::ModalAnswers().PendingAnswers(), 0u);
    }
    void Options(const wchar_t* mode, const std::string& folder) {
        GetSystemOptions().GetOption(L"SAVE_MODE").SetValue(mode);
        GetSystemOptions().GetOption(L"SAVE_FOLDER").SetValue(UTF8ToWString(folder));
    }
    testing_support::TempFolder chosen_{"trelvik-chosen"};
};

TEST_F(SaveFolder, TheModeDecidesAndAskingCanBeCancelled) {
    Options(L"В пользовательскую папку", "/elsewhere");
    EXPECT_EQ(GetSaveFolder(nullptr), VFolders::Instance().GetReportFolder().GetFullPath());
    Options(L"В произвольную папку", "/srv/reports");
    EXPECT_EQ(GetSaveFolder(nullptr), L"/srv/reports");
    Options(L"В произвольную папку", "");
    EXPECT_EQ(GetSaveFolder(nullptr), L"");

    // Asked: the folder dialog's answer; a cancel gives the empty text.
    Options(L"Спрашивать при сохранении", chosen_.Path());
    wxString message;
    ui_testing::ModalAnswers().Answer([&](wxDialog* dialog) {
        if (auto* folders = dynamic_cast<wxDirDialog*>(dialog)) message = folders->GetMessage();
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(GetSaveFolder(nullptr), L"");
    EXPECT_EQ(message, wxS("Укажите папку для сохранения документов..."));
    ui_testing::ModalAnswers().TakeSeen();
}

}  // namespace
