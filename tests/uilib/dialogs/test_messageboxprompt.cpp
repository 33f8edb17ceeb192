// The import driver's boxes and questions as message boxes.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "uilib/dialogs/messageboxprompt.h"
#include "uilib/ui_test_support.h"

namespace {

// Each test queues the answer, makes the prompt call and then takes the record of what was shown.
// The answer comes first because a modal box holds the call until it is closed.
class MessageBoxPrompt : public testing::Test {
protected:
    // The answers and records live outside the fixture, so leftovers from an earlier test are
    // dropped here.
    void SetUp() override { ui_testing::ModalAnswers().Clear(); }
    // Taking the records empties the list, so a test can call this once per box. With no box shown
    // it fails the count and returns a blank record, rather than calling front() on an empty list.
    ui_testing::ModalSeen One() {
        auto seen = ui_testing::ModalAnswers().TakeSeen();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? ui_testing::ModalSeen{} : seen.front();
    }
    VMessageBoxPrompt prompt_{nullptr};
};

TEST_F(MessageBoxPrompt, BoxesShowTheirTextsCaptionsAndIcons) {
    ui_testing::ModalAnswers().Answer(wxID_OK);
    prompt_.ShowError(L"Файл UP.xml не существует.");
    auto seen = One();
    EXPECT_EQ(seen.caption, wxString(L"Ошибка"));
    EXPECT_EQ(seen.message, wxString(L"Файл UP.xml не существует."));
    // The mask compares just these two bits, so further style flags do not matter.
    EXPECT_EQ(seen.style & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);

    ui_testing::ModalAnswers().Answer(wxID_OK);
    prompt_.ShowInformation(L"Импортировано:\n\n • ГНСС: 2 из 7\n", L"Результаты импорта");
    seen = One();
    EXPECT_EQ(seen.caption, wxString(L"Результаты импорта"));
    EXPECT_EQ(seen.message, wxString(L"Импортировано:\n\n • ГНСС: 2 из 7\n"));
    EXPECT_EQ(seen.style & (wxOK | wxICON_INFORMATION), wxOK | wxICON_INFORMATION);
}

TEST_F(MessageBoxPrompt, QuestionsAreYesOrNoWithTheirDefault) {
    // Both defaults are crossed with both answers: the result follows the button alone, whichever
    // one is preselected.
    struct Case {
        bool yesIsDefault;
        int answer;
        bool result;
    } cases[] = {{true, wxID_YES, true}, {true, wxID_NO, false}, {false, wxID_YES, true}, {false, wxID_NO, false}};
    for (const auto& c : cases) {
        ui_testing::ModalAnswers().Answer(c.answer);
        EXPECT_EQ(prompt_.Ask(L"Создать её и продолжить импорт?", L"Создать дорогу?", c.yesIsDefault), c.result);
        const auto seen = One();
        EXPECT_EQ(seen.caption, wxString(L"Создать дорогу?"));
        EXPECT_EQ(seen.message, wxString(L"Создать её и продолжить импорт?"));
        EXPECT_EQ(seen.style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
        // wxYES_DEFAULT has no bit of its own, so a Yes default shows as the absence of
        // wxNO_DEFAULT.
        EXPECT_EQ((seen.style & wxNO_DEFAULT) != 0, !c.yesIsDefault);
    }
}

}  // namespace
