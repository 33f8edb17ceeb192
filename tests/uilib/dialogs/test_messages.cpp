/*
 * Checks how errors reach the user and the program log, how dialog sizes follow from the display,
 * and how progress steps are forwarded. The error tests queue an OK, run the call that opens the
 * box, and compare the box's text and style with the newest error record in the log. The two texts
 * can differ, since the log may carry a source location or hold a text in several records. The
 * remaining tests need no boxes: they compare computed sizes and the line numbers a recording
 * progress object received.
 */
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "uilib/dialogs/messages.h"
#include "uilib/ui_test_support.h"

namespace {

// The last record the program log holds at error level.
std::wstring LastLoggedError() {
    VLog& log = GetLog();
    // The index runs one above the record it reads, because an unsigned counter tested with >= 0
    // would never end the loop.
    for (size_t i = log.GetRecordCount(); i > 0; --i) {
        const VLogRecord record = log.GetRecord(i - 1);
        // Level 1 is what counts as an error here. Continuation records are passed over, so for a
        // text logged in pieces the result is its first piece.
        if (record.GetLevel() == 1 && !record.IsContinuation()) return record.GetText();
    }
    return L"";
}

class ErrorBoxes : public testing::Test {
protected:
    void SetUp() override { ui_testing::ModalAnswers().Clear(); }
    // Runs the call, answers its one box with OK and returns what it showed.
    template <class F>
    ui_testing::ModalSeen ShowOne(F call) {
        // The answer must be waiting before the call, which does not return until its box is
        // closed.
        ui_testing::ModalAnswers().Answer(wxID_OK);
        call();
        auto seen = ui_testing::ModalAnswers().TakeSeen();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? ui_testing::ModalSeen{} : seen.front();
    }
};

TEST_F(ErrorBoxes, ExceptionLogsItsLocationAndShowsMessageAndDescription) {
    struct Case {
        VSimpleException error;
        std::wstring shown;
        std::wstring logged;
    };
    // The box shows message, blank, description; the log adds another blank and file:line. With
    // the empty description that gives "Ошибка " in the box and two blanks in "Ошибка  a.cpp:3".
    const Case cases[] = {
        {VSimpleException(L"Не удалось выполнить запрос.", L"Table unknown", L"query.cpp", 12),
         L"Не удалось выполнить запрос. Table unknown", L"Не удалось выполнить запрос. Table unknown query.cpp:12"},
        // An empty description leaves one blank after the message.
        {VSimpleException(L"Ошибка", L"", L"a.cpp", 3), L"Ошибка ", L"Ошибка  a.cpp:3"},
    };
    for (const auto& c : cases) {
        const auto seen = ShowOne([&] { ShowException(c.error, nullptr); });
        EXPECT_EQ(seen.caption, wxString(L"Ошибка"));
        EXPECT_EQ(seen.message.ToStdWstring(), c.shown);
        EXPECT_EQ(seen.style & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);
        EXPECT_EQ(LastLoggedError(), c.logged);
    }
}

TEST_F(ErrorBoxes, StandardExceptionAndPlainText) {
    // A location already inside the text is left where it is, in the box as well as in the log.
    auto seen = ShowOne([] { ShowStdException(std::runtime_error("Нет связи [x.cpp:5]"), nullptr); });
    EXPECT_EQ(seen.message.ToStdWstring(), L"Нет связи [x.cpp:5]");
    EXPECT_EQ(LastLoggedError(), L"Нет связи [x.cpp:5]");

    // Bytes that are not valid in the C locale become "?".
    seen = ShowOne([] { ShowStdException(std::runtime_error("bad \xff\xfe end"), nullptr); });
    // Only the readable start, the presence of "?" and the absence of U+00FF are checked, so the
    // number of replacement characters stays open.
    EXPECT_EQ(seen.message.ToStdWstring().find(L"bad "), 0u);
    EXPECT_NE(seen.message.ToStdWstring().find(L'?'), std::wstring::npos);
    EXPECT_EQ(seen.message.ToStdWstring().find(L'\xff'), std::wstring::npos);

    seen = ShowOne([] { ShowErrorText(L"первая\nвторая", nullptr); });
    EXPECT_EQ(seen.message.ToStdWstring(), L"первая\nвторая");
    EXPECT_EQ(seen.caption, wxString(L"Ошибка"));
    // The box keeps both lines, while the newest record that is not a continuation holds the first
    // line alone.
    EXPECT_EQ(LastLoggedError(), L"первая");
}

TEST(DialogSize, ScalesTheDisplayByKind) {
    struct Case {
        int kind;
        wxSize size;
    };
    // On 1920x1080, kind 0 gives half of each side, kind 1 seven tenths (1344x756) and kind 2 nine
    // tenths (1728x972). The unknown kinds 3 and -1 fall back to half.
    const Case cases[] = {{0, {960, 540}}, {1, {1344, 756}}, {2, {1728, 972}}, {3, {960, 540}}, {-1, {960, 540}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ScaleDialogSize(wxSize(1920, 1080), c.kind), c.size);
        // The real display differs between machines, so the expected size is computed from it
        // instead of written down.
        EXPECT_EQ(GetDialogSize(c.kind), ScaleDialogSize(wxGetDisplaySize(), c.kind));
    }
}

// Records the line number of each Step in call order; the other overrides do nothing.
class CountingProgress : public VProgressInterface {
public:
    void SetRange(uint64_t, uint64_t) override {}
    void SetPosition(uint64_t, uint64_t) override {}
    void Step(uint64_t line) override { steps.push_back(line); }
    void SetMessage(uint64_t, const wchar_t*) override {}
    void SetTitle(const wchar_t*) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}
    std::vector<uint64_t> steps;
};

TEST(ProgressStepForwarder, StepsTheGivenLineOrNothing) {
    CountingProgress progress;
    ProgressStep(&progress, 1);
    ProgressStep(&progress, 0);
    // The cast makes this a raw interface pointer, and the empty VProgressPtr below covers the
    // other form. With no object to step, both calls must simply return.
    ProgressStep(static_cast<VProgressInterface*>(nullptr), 0);
    VProgressPtr empty;
    ProgressStep(empty, 1);
    EXPECT_EQ(progress.steps, (std::vector<uint64_t>{1, 0}));
}

}  // namespace
