/*
 * Tests the registration of a progress window factory and the helpers that forward to a possibly
 * empty window pointer. A recording window appends what it receives to a vector owned by the test,
 * so the arguments and order of calls can be compared with a list. The registered factory is state
 * shared by the whole process, so the tests that set it run in a fixture that clears it
 * afterwards. The forwarder test builds its window directly and needs no factory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/progress.h"

namespace {

struct Call {
    std::string op;
    uint64_t line;
    uint64_t value;
    std::wstring text;
    // Memberwise equality lets a whole vector of calls be compared at once, so order, count and
    // arguments are checked together.
    bool operator==(const Call&) const = default;
};

// Writes down every call it receives.
class RecordingProgress : public VProgressInterface {
public:
    explicit RecordingProgress(std::vector<Call>& calls) : calls_(calls) {}
    void SetRange(uint64_t line, uint64_t max) override { calls_.push_back({"range", line, max, L""}); }
    void SetPosition(uint64_t line, uint64_t pos) override { calls_.push_back({"position", line, pos, L""}); }
    void Step(uint64_t line) override { calls_.push_back({"step", line, 0, L""}); }
    // The pointer is turned into a std::wstring, so the text must not be null here.
    void SetMessage(uint64_t line, const wchar_t* text) override { calls_.push_back({"message", line, 0, text}); }
    void SetTitle(const wchar_t* text) override { calls_.push_back({"title", 0, 0, text}); }
    // The silent window answers false, so this single answer tells a test which of the two windows
    // it was handed.
    bool IsCancelled() override { return true; }
    void Update() override { calls_.push_back({"update", 0, 0, L""}); }

private:
    // The vector belongs to the test and must outlive the window, which appends to it through this
    // reference.
    std::vector<Call>& calls_;
};

// Puts the silent window back whatever a test registered.
class ProgressFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { SetProgressWindowFactory(nullptr); }
};

}  // namespace

TEST_F(ProgressFactoryTest, WithoutRegisteredWindowGivesSilentWindow) {
    SetProgressWindowFactory(nullptr);
    EXPECT_FALSE(HasProgressWindowFactory());
    VProgressPtr progress = MakeProgressWindow(2, L"Резервное копирование БД", true);
    ASSERT_TRUE(progress);
    // Every operation is accepted on every line, and nothing cancels it.
    for (uint64_t line : {0ull, 1ull, 7ull}) {
        progress->SetRange(line, 100);
        progress->SetPosition(line, 50);
        progress->Step(line);
        progress->SetMessage(line, L"текст");
    }
    progress->SetTitle(L"заголовок");
    progress->Update();
    EXPECT_FALSE(progress->IsCancelled());
    // CreateProgressWindow hands back a raw pointer that the caller owns, hence the unique_ptr
    // around it. A null title and zero gauges must still give a window.
    std::unique_ptr<VProgressInterface> raw(CreateProgressWindow(0, nullptr, false));
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->IsCancelled());
}

TEST_F(ProgressFactoryTest, RegisteredFactoryReceivesArgumentsAndOwnsNothing) {
    std::vector<Call> calls;
    struct Args {
        // The starting values differ from the arguments passed below, so a factory that was not
        // called would fail the checks.
        uint64_t gauges = 99;
        std::wstring title;
        bool cancellable = false;
    } seen;
    // The lambda refers to locals of this test, so it may be called only while the test body runs;
    // TearDown unregisters it afterwards.
    SetProgressWindowFactory([&](uint64_t gauges, const wchar_t* title, bool cancellable) -> VProgressInterface* {
        seen = {gauges, title, cancellable};
        return new RecordingProgress(calls);
    });
    EXPECT_TRUE(HasProgressWindowFactory());
    VProgressPtr progress = MakeProgressWindow(2, L"Импорт", true);
    EXPECT_EQ(seen.gauges, 2u);
    EXPECT_EQ(seen.title, L"Импорт");
    EXPECT_TRUE(seen.cancellable);
    EXPECT_TRUE(progress->IsCancelled());  // the recording window says so: it is the one handed back

    // A null title reaches the factory as an empty text.
    std::unique_ptr<VProgressInterface> second(CreateProgressWindow(1, nullptr, false));
    EXPECT_EQ(seen.title, L"");
    EXPECT_FALSE(seen.cancellable);
}

TEST_F(ProgressFactoryTest, FactoryThatGivesNothingFallsBackToSilentWindow) {
    SetProgressWindowFactory([](uint64_t, const wchar_t*, bool) -> VProgressInterface* { return nullptr; });
    VProgressPtr progress = MakeProgressWindow(1, L"x", false);
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->IsCancelled());
}

TEST(ProgressForwarders, ForwardWhenSetAndIgnoreEmptyPointer) {
    std::vector<Call> calls;
    VProgressPtr progress = std::make_unique<RecordingProgress>(calls);
    ProgressSetRange(progress, 1, 6000);
    ProgressSetPosition(progress, 0, 42);
    ProgressSetMessage(progress, 1, L"Обновление до версии 1400");
    const std::vector<Call> expected = {
        {"range", 1, 6000, L""},
        {"position", 0, 42, L""},
        {"message", 1, 0, L"Обновление до версии 1400"},
    };
    EXPECT_EQ(calls, expected);

    // With an empty pointer the helpers must do nothing. The count of calls staying at three shows
    // that the earlier window was not reached either.
    VProgressPtr empty;
    ProgressSetRange(empty, 0, 10);
    ProgressSetPosition(empty, 0, 5);
    ProgressSetMessage(empty, 0, L"ничего");
    EXPECT_FALSE(empty);
    EXPECT_EQ(calls.size(), expected.size());
}
