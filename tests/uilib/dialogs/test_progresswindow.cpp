#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/test_support.h"
#include "common/waits.h"
#include "uilib/dialogs/progresswindow.h"
#include "uilib/ui_test_support.h"

using ui_testing::ModalAnswers;
using ui_testing::PumpEvents;

namespace {

// Counts the updates the window runs, whoever asks for them.
class CountingProgressWindow : public VProgressWindow {
public:
    using VProgressWindow::VProgressWindow;
    void Update() override {
        ++updates;
        VProgressWindow::Update();
    }
    int updates = 0;
};

// The window's controls in the order of its child list.
struct Controls {
    std::vector<wxStaticText*> texts;
    std::vector<wxGauge*> gauges;
    std::vector<wxButton*> buttons;
    std::vector<wxWindow*> all;
};

Controls ControlsOf(wxWindow* window) {
    Controls controls;
    for (wxWindow* child : window->GetChildren()) {
        controls.all.push_back(child);
        // dynamic_cast rather than wxDynamicCast: the macro first casts the
        // pointer down unchecked, which is undefined for the other kinds.
        if (auto* text = dynamic_cast<wxStaticText*>(child)) controls.texts.push_back(text);
        if (auto* gauge = dynamic_cast<wxGauge*>(child)) controls.gauges.push_back(gauge);
        if (auto* button = dynamic_cast<wxButton*>(child)) controls.buttons.push_back(button);
    }
    return controls;
}

void ClickCancel(wxWindow* window) {
    Controls controls = ControlsOf(window);
    ASSERT_EQ(controls.buttons.size(), 1u);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(controls.buttons[0]);
    controls.buttons[0]->ProcessWindowEvent(click);
}

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ModalAnswers().Clear(); }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u) << "a scripted answer was never asked for";
        ModalAnswers().Clear();
        SetProgressMainWindow(nullptr);
        SetProgressWindowFactory(nullptr);
        PumpEvents(2);
    }
};

}  // namespace

TEST_F(ProgressWindowTest, ConstructionBuildsLinesButtonAndSize) {
    struct Case {
        uint64_t gauges;
        bool cancellable;
        size_t texts;
        size_t gaugeControls;
    };
    for (const Case& c : {Case{0, false, 1, 0}, Case{1, true, 1, 1}, Case{2, false, 2, 2}, Case{5, true, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "gauges " << c.gauges);
        auto window = std::make_unique<VProgressWindow>(c.gauges, L"Резервное копирование БД", c.cancellable);
        EXPECT_TRUE(window->IsShown());
        EXPECT_FALSE(window->IsModal());
        EXPECT_EQ(window->GetTitle(), wxString(L"Резервное копирование БД"));
        EXPECT_EQ(window->GetSize().GetWidth(), 640);
        EXPECT_FALSE(window->IsCancelled());

        Controls controls = ControlsOf(window.get());
        ASSERT_EQ(controls.texts.size(), c.texts);
        ASSERT_EQ(controls.gauges.size(), c.gaugeControls);
        ASSERT_EQ(controls.buttons.size(), 1u);
        for (wxStaticText* text : controls.texts) EXPECT_EQ(text->GetLabel(), wxString());
        if (c.gaugeControls >= 1) {
            EXPECT_EQ(controls.gauges[0]->GetRange(), 200);
        }
        if (c.gaugeControls >= 2) {
            EXPECT_EQ(controls.gauges[1]->GetRange(), 0);
        }
        wxButton* cancel = controls.buttons[0];
        EXPECT_EQ(cancel->GetLabel(), wxString(L"Отмена"));
        EXPECT_EQ(cancel->GetId(), wxID_CANCEL);
        EXPECT_EQ(cancel->IsEnabled(), c.cancellable);

        // Top to bottom: text 0, gauge 0, text 1, gauge 1, button; the gauges
        // stretch over the width, the button is centred.
        for (size_t i = 1; i < controls.all.size(); ++i)
            EXPECT_GT(controls.all[i]->GetPosition().y, controls.all[i - 1]->GetPosition().y);
        for (wxGauge* gauge : controls.gauges) EXPECT_GT(gauge->GetSize().GetWidth(), 560);
        const int buttonCentre = cancel->GetPosition().x + cancel->GetSize().GetWidth() / 2;
        EXPECT_NEAR(buttonCentre, window->GetClientSize().GetWidth() / 2, 2);
    }
}

TEST_F(ProgressWindowTest, OtherWindowsDisabledWhileItExistsAndCloseRefused) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    auto* hidden = new wxFrame(nullptr, wxID_ANY, "hidden");
    SetProgressMainWindow(frame);
    {
        CountingProgressWindow window(1, L"Проверка БД", false);
        EXPECT_EQ(window.GetParent(), frame);
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_TRUE(hidden->IsEnabled());  // only shown windows are disabled
        EXPECT_TRUE(window.IsEnabled());

        // The close box is refused whatever the window manager does with it.
        EXPECT_FALSE(window.Close());
        PumpEvents(3);
        EXPECT_TRUE(window.IsShown());
        window.Update();
        EXPECT_FALSE(window.IsCancelled());
    }
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(hidden->IsEnabled());
    hidden->Destroy();
    frame->Destroy();
    PumpEvents(3);
    // The main window's registration does not outlive the main window.
    EXPECT_EQ(GetProgressMainWindow(), nullptr);
}

TEST(ProgressUnitsPerPixel, RangeOverSmallerOfRangeAndWidth) {
    struct Case {
        int range, width, expected;
    };
    for (const Case& c : {Case{100, 600, 1}, Case{600, 600, 1}, Case{601, 600, 1}, Case{1200, 600, 2},
                          Case{6000, 600, 10}, Case{6599, 600, 10}, Case{1, 600, 1},
                          // a gauge not laid out yet and a range of nothing give 1, never a division by zero
                          Case{6000, 0, 1}, Case{0, 600, 1}, Case{0, 0, 1}}) {
        EXPECT_EQ(ProgressUnitsPerPixel(c.range, c.width), c.expected) << c.range << " on " << c.width;
    }
}

TEST_F(ProgressWindowTest, SetPositionRedrawsOnlyBeyondOnePixel) {
    struct Case {
        int range;
        uint64_t from;       // position shown before
        uint64_t requested;  // position asked for
        int shownAfter;
    };
    const Case cases[] = {
        {100, 0, 1, 0},    {100, 0, 2, 2},     {100, 50, 49, 50},  {100, 50, 48, 48},
        {6000, 0, 10, 0},  {6000, 0, 11, 11},  {6000, 100, 90, 100}, {6000, 100, 89, 89},
        // beyond the range: the gauge stops at its end
        {100, 0, 1000, 100}, {6000, 5995, 1ull << 40, 5995},
    };
    CountingProgressWindow window(1, L"Построение ведомости", true);
    PumpEvents();
    wxGauge* gauge = ControlsOf(&window).gauges.at(0);
    gauge->SetSize(wxSize(600, gauge->GetSize().GetHeight()));
    PumpEvents();
    ASSERT_EQ(gauge->GetSize().GetWidth(), 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " from " << c.from << " to " << c.requested);
        window.SetRange(0, c.range);
        gauge->SetValue(static_cast<int>(c.from));
        ASSERT_EQ(gauge->GetSize().GetWidth(), 600);
        const int before = window.updates;
        window.SetPosition(0, c.requested);
        EXPECT_EQ(gauge->GetValue(), c.shownAfter);
        EXPECT_EQ(window.updates - before, c.shownAfter != static_cast<int>(c.from) ? 1 : 0);
    }
}

TEST_F(ProgressWindowTest, LinesStartPulsingAndStepStopsAtRange) {
    CountingProgressWindow window(2, L"Импорт", false);
    Controls controls = ControlsOf(&window);
    wxGauge* gauge1 = controls.gauges.at(1);

    // A fresh line pulses: every SetPosition and Step updates, the value stays.
    int before = window.updates;
    window.SetPosition(1, 40);
    window.Step(1);
    EXPECT_EQ(window.updates - before, 2);
    EXPECT_EQ(gauge1->GetValue(), 0);

    window.SetRange(1, 3);
    EXPECT_EQ(gauge1->GetRange(), 3);
    for (int i = 0; i < 5; ++i) window.Step(1);
    EXPECT_EQ(gauge1->GetValue(), 3);  // each step moves by one, never past the range

    // Range 0 makes the line pulse again and keeps the range.
    window.SetRange(1, 0);
    EXPECT_EQ(gauge1->GetRange(), 3);
    before = window.updates;
    window.SetPosition(1, 1);
    EXPECT_EQ(window.updates - before, 1);
    EXPECT_EQ(gauge1->GetValue(), 3);

    // A large range: the position still advances by one on every step.
    window.SetRange(0, 6000);
    wxGauge* gauge0 = controls.gauges.at(0);
    gauge0->SetValue(0);
    for (int i = 0; i < 25; ++i) window.Step(0);
    EXPECT_EQ(gauge0->GetValue(), 25);
}

TEST_F(ProgressWindowTest, LinesWithoutControlsOnlyUpdate) {
    struct Case {
        uint64_t gauges;
        uint64_t line;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{2, 1ull << 33}}) {
        SCOPED_TRACE(testing::Message() << c.gauges << " gauges, line " << c.line);
        CountingProgressWindow window(c.gauges, L"Создание БД", false);
        Controls controls = ControlsOf(&window);
        std::vector<int> values;
        for (wxGauge* gauge : controls.gauges) values.push_back(gauge->GetValue());

        int before = window.updates;
        window.SetPosition(c.line, 5);
        window.Step(c.line);
        EXPECT_EQ(window.updates, before) << "SetPosition and Step on a line without a gauge do nothing";
        window.SetRange(c.line, 10);
        window.SetMessage(c.line, L"Заполнение справочников...");
        EXPECT_EQ(window.updates, before + 2) << "SetRange and SetMessage still update";
        for (size_t i = 0; i < controls.gauges.size(); ++i) EXPECT_EQ(controls.gauges[i]->GetValue(), values[i]);
        // Only a line's own text control takes the message.
        for (size_t i = 0; i < controls.texts.size(); ++i)
            EXPECT_EQ(controls.texts[i]->GetLabel(), i == c.line ? wxString(L"Заполнение справочников...") : wxString());
    }
}

TEST_F(ProgressWindowTest, MessagesAndTitle) {
    CountingProgressWindow window(2, L"Импорт", false);
    Controls controls = ControlsOf(&window);
    window.SetMessage(0, L"Создание структуры...");
    window.SetMessage(1, L"Таблица 2 из 7");
    EXPECT_EQ(controls.texts.at(0)->GetLabel(), wxString(L"Создание структуры..."));
    EXPECT_EQ(controls.texts.at(1)->GetLabel(), wxString(L"Таблица 2 из 7"));
    const int before = window.updates;
    window.SetTitle(L"Обновление базы 1399 -> 1400");
    EXPECT_EQ(window.GetTitle(), wxString(L"Обновление базы 1399 -> 1400"));
    EXPECT_EQ(window.updates, before);
}

// A burst of messages, as a worker's poll or a server's output gives them:
// every message reaches its line, the main window behind is not repainted for
// them, and the window itself repaints at most once per repaint interval.
// A repaint is the run of paints one message's call brings (each line's
// repaint reaches the dialog); the moment of its first paint is noted, and
// two repaints lie at least an interval apart however long the burst takes.
TEST_F(ProgressWindowTest, ABurstOfMessagesRepaintsOnlyTheWindowAndSeldom) {
    using Clock = std::chrono::steady_clock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1200, 800));
    auto* area = new wxWindow(frame, wxID_ANY);
    int areaPaints = 0;
    area->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(area);
        ++areaPaints;
    });
    frame->Show();
    // The frame's showing paints the area once the X server has mapped it, on
    // the server's time: that paint is waited for, so that however late it
    // comes it is not counted against the messages.
    if (!testing_support::WaitUntil([&] {
            PumpEvents(1);
            return areaPaints > 0;
        })) {
        const bool onScreen = frame->IsShownOnScreen();
        frame->Destroy();
        PumpEvents(3);
        FAIL() << "the main window was not painted after its showing; paints " << areaPaints << ", shown on screen "
               << onScreen;
    }
    SetProgressMainWindow(frame);
    {
        VProgressWindow window(1, L"Импорт данных из ЕКАСУИ", false);
        // The message being set, and the first paint of each message's call.
        int message = 0;
        std::map<int, Clock::time_point> repaints;
        window.Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
            wxPaintDC dc(&window);
            repaints.emplace(message, Clock::now());
        });
        // Past the interval, a repaint runs whole and takes with it what the
        // window's showing left pending.
        std::this_thread::sleep_for(kProgressRepaintInterval + std::chrono::milliseconds(10));
        window.Update();
        PumpEvents(3);
        areaPaints = 0;
        repaints.clear();

        constexpr int kMessages = 300;
        for (message = 1; message <= kMessages; ++message)
            window.SetMessage(0, (L"Строк: " + std::to_wstring(message)).c_str());

        EXPECT_EQ(ControlsOf(&window).texts.at(0)->GetLabel(), wxString(L"Строк: 300"));
        EXPECT_EQ(areaPaints, 0) << "the main window was repainted for progress messages";
        std::optional<std::pair<int, Clock::time_point>> last;
        for (const auto& [at, painted] : repaints) {
            if (last) {
                EXPECT_GE(painted - last->second, kProgressRepaintInterval)
                    << "repainted at message " << last->first << " and again at message " << at << " "
                    << std::chrono::duration_cast<std::chrono::milliseconds>(painted - last->second).count()
                    << " ms later";
            }
            last.emplace(at, painted);
        }
        RecordProperty("repaints", static_cast<int>(repaints.size()));

        // Seldom, not never: a message an interval after the last repaint
        // repaints the window at once.
        std::this_thread::sleep_for(kProgressRepaintInterval + std::chrono::milliseconds(10));
        message = kMessages + 1;
        window.SetMessage(0, L"Готово");
        EXPECT_EQ(repaints.count(message), 1u) << "a message after a quiet interval did not repaint the window";
    }
    frame->Destroy();
    PumpEvents(3);
}

TEST_F(ProgressWindowTest, CancelAsksAndNoGoesOn) {
    VProgressWindow window(1, L"Экспорт XML", true);
    wxButton* cancel = ControlsOf(&window).buttons.at(0);

    ModalAnswers().Answer(wxID_NO);
    ClickCancel(&window);
    std::vector<ui_testing::ModalSeen> seen = ModalAnswers().TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, wxString(L"Прервать текущую операцию?"));
    EXPECT_EQ(seen[0].caption, wxString(L"Вопрос"));
    EXPECT_EQ(seen[0].style & (wxYES_NO | wxICON_WARNING), wxYES_NO | wxICON_WARNING);
    EXPECT_TRUE(cancel->IsEnabled());
    window.Update();
    EXPECT_FALSE(window.IsCancelled());

    ModalAnswers().Answer(wxID_YES);
    ClickCancel(&window);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    EXPECT_TRUE(window.IsCancelled());
    EXPECT_FALSE(cancel->IsEnabled());
    window.Update();
    EXPECT_TRUE(window.IsCancelled());  // stays cancelled
    EXPECT_TRUE(window.IsShown());      // until its owner deletes it
}

// A message longer than the window is wide, as a wait for another import
// gives one, is shown whole: wrapped into lines the window's client area
// holds, the window growing down; a short message after it leaves the window
// as it was made, one line high.
TEST_F(ProgressWindowTest, ALongMessageIsShownWholeAndAShortOneAsBefore) {
    const wxString longText(
        L"Дорогу 58 держит импорт паспортных данных КВЛП (CSV) пользователя root на компьютере "
        L"clerk-17.depot.local с 12.03.2024 10:15:07; импорт начнётся, когда тот закончится или будет отменён.");
    for (uint64_t gauges : {uint64_t(1), uint64_t(2)}) {
        SCOPED_TRACE(testing::Message() << "gauges " << gauges);
        VProgressWindow window(gauges, L"Импорт паспортных данных", true);
        const wxSize made = window.GetSize();
        Controls controls = ControlsOf(&window);
        for (uint64_t line = 0; line < controls.texts.size(); ++line) {
            SCOPED_TRACE(testing::Message() << "line " << line);
            wxStaticText* text = controls.texts[line];
            window.SetMessage(line, longText.wc_str());
            PumpEvents(3);
            // Every word in its order, broken into several lines.
            wxString shown = text->GetLabel();
            EXPECT_GT(shown.Freq(L'\n'), 0);
            shown.Replace(L"\n", L" ");
            EXPECT_EQ(shown, longText);
            // Each line as wide as the text's control at most, the control
            // and the button below it inside the client area.
            wxClientDC dc(text);
            dc.SetFont(text->GetFont());
            const wxRect client(window.GetClientSize());
            for (const wxString& part : wxSplit(text->GetLabel(), L'\n', L'\0'))
                EXPECT_LE(dc.GetTextExtent(part).GetWidth(), text->GetSize().GetWidth()) << part;
            EXPECT_GE(text->GetSize().GetHeight(), text->GetBestSize().GetHeight());
            EXPECT_TRUE(client.Contains(text->GetRect())) << "text " << text->GetRect().height;
            wxButton* cancel = controls.buttons.at(0);
            EXPECT_TRUE(client.Contains(cancel->GetRect()));
            EXPECT_GT(cancel->GetPosition().y, text->GetRect().GetBottom());
            EXPECT_EQ(window.GetSize().GetWidth(), 640);
            EXPECT_GT(window.GetSize().GetHeight(), made.GetHeight());

            window.SetMessage(line, L"Импорт километров...");
            PumpEvents(3);
            EXPECT_EQ(text->GetLabel(), wxString(L"Импорт километров..."));
            EXPECT_EQ(window.GetSize(), made);
        }
    }
}

// While its message changes again and again, as in a wait for another
// import, a cancellable window's button stays enabled and cancels.
TEST_F(ProgressWindowTest, CancelStaysEnabledWhileTheMessageChanges) {
    VProgressWindow window(1, L"Импорт пакета КВЛ-П", true);
    wxButton* cancel = ControlsOf(&window).buttons.at(0);
    for (int second = 0; second < 20; ++second) {
        window.SetMessage(0, (L"Дорогу 58 держит импорт пакета ЕКАСУИ пользователя root; ожидание: " +
                              std::to_wstring(second) + L" с")
                                 .c_str());
        window.Update();
        PumpEvents(1);
        ASSERT_TRUE(cancel->IsEnabled()) << second;
        ASSERT_TRUE(cancel->IsThisEnabled()) << second;
    }
    ModalAnswers().Answer(wxID_YES);
    ClickCancel(&window);
    EXPECT_EQ(ModalAnswers().TakeSeen().size(), 1u);
    window.SetMessage(0, L"Дорогу 58 держит импорт пакета ЕКАСУИ пользователя root; ожидание: 21 с");
    EXPECT_TRUE(window.IsCancelled());
}

TEST_F(ProgressWindowTest, DisabledCancelAsksNothing) {
    VProgressWindow window(1, L"Восстановление БД из файла", false);
    ClickCancel(&window);
    EXPECT_TRUE(ModalAnswers().TakeSeen().empty());
    window.Update();
    EXPECT_FALSE(window.IsCancelled());
}

TEST_F(ProgressWindowTest, HiddenWindowIsCancelledAtNextUpdate) {
    VProgressWindow window(1, L"Ведомость", false);
    PumpEvents();  // the toolkit reports the first showing late; let it arrive first
    window.Hide();
    EXPECT_FALSE(window.IsCancelled());
    window.SetMessage(0, L"строка");  // any call that updates
    EXPECT_TRUE(window.IsCancelled());
    window.Show();
    window.Update();
    EXPECT_TRUE(window.IsCancelled());  // nothing resets it
}

TEST_F(ProgressWindowTest, FactoryMakesTheWindowOnceRegistered) {
    RegisterProgressWindowFactory();
    VProgressPtr progress = MakeProgressWindow(2, L"Импорт пакета", true);
    auto* window = dynamic_cast<VProgressWindow*>(progress.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(ControlsOf(window).gauges.size(), 2u);
    ProgressSetRange(progress, 0, 10);
    ProgressSetPosition(progress, 0, 5);
    EXPECT_EQ(ControlsOf(window).gauges[0]->GetValue(), 5);
    progress.reset();  // deleting through the interface closes the window
    PumpEvents(2);
    EXPECT_TRUE(wxTopLevelWindows.empty() ||
                std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                             [](wxWindow* w) { return dynamic_cast<VProgressWindow*>(w) != nullptr; }));
}

TEST_F(ProgressWindowTest, ScreenshotOfTwoGaugeWindow) {
    VProgressWindow window(2, L"Импорт пакета КВЛ-П", true);
    window.SetRange(0, 7);
    window.SetPosition(0, 3);
    window.SetMessage(0, L"Загрузка таблиц: 3 из 7");
    window.SetRange(1, 100);
    window.SetPosition(1, 64);
    window.SetMessage(1, L"Записи: 64 из 100");
    // A place on the screen where no window of an earlier test has been, so
    // that the picture holds only what this window draws.
    window.Move(7, 700);
    PumpEvents(20);
    window.Refresh();
    window.Update();
    PumpEvents(20);
    const std::string path = testing_support::ArtifactFolder() + "/progress_window.png";
    boost::filesystem::remove(path);
    // Text, gauges and button make a picture of many colours, not a blank.
    EXPECT_GT(ui_testing::SaveScreenshotOnceDrawn(&window, path, 20), 20);
}
