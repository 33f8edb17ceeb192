// The report windows: the viewer's file address, its saving of the shown
// page, and the preview's answers. Web views are few here: each starts a
// browser process.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/webview.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <sstream>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "uilib/dialogs/ids.h"
#include "uilib/reports/reportpreview.h"
#include "uilib/reports/reportview.h"
#include "uilib/ui_test_support.h"

namespace {

using ui_testing::ModalAnswers;

// Runs the events until done; false when the wait's bound passed first.
bool WaitFor(const std::function<bool()>& done) {
    // The condition is tested before events are run, so one that already holds returns at once.
    // Yielding between the tests lets the web view's events reach their handlers.
    return testing_support::WaitUntil([&] {
        if (done()) return true;
        wxTheApp->Yield(true);
        return false;
    }, std::chrono::milliseconds(20));
}

TEST(ReportView, FileAddressesArePercentEncoded) {
    // Slashes stay as they are. Unescaped, # and ? would start a fragment or a query, and % would
    // start an escape. Other letters go byte by byte in UTF-8: о becomes %D0%BE.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/tmp/report.html", L"file:///tmp/report.html"},
        {L"/tmp/a b#1?.html", L"file:///tmp/a%20b%231%3F.html"},
        {L"/отчёт/%.html", L"file:///%D0%BE%D1%82%D1%87%D1%91%D1%82/%25.html"},
    };
    for (const auto& [path, url] : cases) EXPECT_EQ(FileUrl(path), url) << WStringToUTF8(path);
}

TEST(ReportView, ShowsTheFileAndSavesThePageAsUtf8) {
    // The last argument 0 keeps a value already set in the environment. The call comes before the
    // first web view so that its browser process can inherit it.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    ModalAnswers().Clear();
    testing_support::TempFolder folder("trelvik-отчёт");
    const std::string path = folder.File("отчёт №1.html");
    testing_support::WriteBytes(path, "<html><head><meta charset='utf-8'></head><body><p>Ведомость ёлок</p></body></html>");
    // Made on the heap, as a top-level window that ends with Destroy below.
    auto* view = new VReportView(nullptr, UTF8ToWString(path), L"Ведомость");
    view->Show();
    EXPECT_EQ(view->GetTitle(), wxS("Ведомость"));
    bool loaded = false;
    // Binding after Show is in time, because the event is delivered only once WaitFor runs the
    // event loop.
    view->GetWebView()->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { loaded = true; });
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    EXPECT_TRUE(view->GetWebView()->GetPageSource().Contains(wxS("Ведомость ёлок")));

    // The dialog proposes the shown name in the user's report folder.
    wxString directory, name, wildcard, message;
    // Must be set before the save command, which doesn't return until its dialog is answered. The
    // answer notes what the dialog offers and cancels, so nothing is written. For another kind of
    // dialog the strings stay empty and the checks below fail.
    ModalAnswers().Answer([&](wxDialog* shown) {
        auto* files = dynamic_cast<wxFileDialog*>(shown);
        if (!files) return int(wxID_CANCEL);
        directory = files->GetDirectory();
        name = files->GetFilename();
        wildcard = files->GetWildcard();
        message = files->GetMessage();
        EXPECT_TRUE(files->HasFlag(wxFD_OVERWRITE_PROMPT));
        return int(wxID_CANCEL);
    });
    wxCommandEvent save(wxEVT_TOOL, ID_REPORT_VIEW_SAVE);
    view->GetEventHandler()->ProcessEvent(save);
    const auto seen = ModalAnswers().TakeSeen();
    // After the cancel no second dialog, such as an error box, may follow.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(message, wxS("Сохранить ведомость"));
    EXPECT_EQ(directory, wxString(VFolders::Instance().GetReportFolder().GetFullPath()));
    EXPECT_EQ(name, wxS("отчёт №1.html"));
    EXPECT_EQ(wildcard, wxS("Файлы html(*.html)|*.html"));

    ASSERT_TRUE(view->SavePage(UTF8ToWString(folder.File("копия.html"))));
    const std::string copy = testing_support::ReadBytes(folder.File("копия.html"));
    EXPECT_NE(copy.find("Ведомость ёлок"), std::string::npos) << copy;

    // A file that cannot be written: an error box, nothing claimed.
    boost::filesystem::create_directories(folder.File("taken"));
    ModalAnswers().Answer(wxID_OK);
    EXPECT_FALSE(view->SavePage(UTF8ToWString(folder.File("taken"))));
    const auto error = ModalAnswers().TakeSeen();
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(error[0].caption, wxS("Ошибка"));
    // Destroy puts off the deletion of a top-level window; the events run next let it take place.
    view->Destroy();
    ui_testing::PumpEvents();
}

TEST(ReportPreview, ContinueAndCancel) {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    ModalAnswers().Clear();
    std::istringstream html("<html><body><p>Сравнение</p></body></html>");
    VReportPreview preview(nullptr, html, L"Результат");
    EXPECT_EQ(preview.GetTitle(), wxS("Результат"));
    // Sends the OK click to the dialog and returns the code its own handler set, so the result
    // isn't simply dictated by the test.
    ModalAnswers().Answer([](wxDialog* shown) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        shown->GetEventHandler()->ProcessEvent(click);
        return shown->GetReturnCode();
    });
    EXPECT_EQ(preview.ShowModal(), wxID_OK);
    // The same dialog runs a second time, and the OK of the first run must not remain as its
    // result.
    EXPECT_EQ(ui_testing::RunModal(preview, [&] { preview.Close(); }), wxID_CANCEL);
    ModalAnswers().TakeSeen();
}

}  // namespace
