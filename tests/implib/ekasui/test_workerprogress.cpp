// The driver's polls of a worker's row counters.
#include <gtest/gtest.h>

#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuiworkerprogress.h"
#include "implib/progresslog.h"

namespace {

// The fixture plays the worker by writing counters into the context. A poll reads them there and
// passes its output to a window that records the calls as text, so the tests compare whole
// sequences.
class WorkerProgress : public testing::Test {
protected:
    void Counters(std::uint32_t current, std::uint32_t total) {
        context_.m_processedRows = current;
        context_.m_totalRows = total;
    }
    VEKASUIImportContext context_{std::make_shared<VIBDatabase>(), nullptr, L"", L""};
    implibtest::ProgressLog window_;
};

TEST_F(WorkerProgress, RangesAreHalvedToAThousandStepsAtMost) {
    // The total is halved until it is at most 1000, and the current count as many times: 2500
    // becomes 625 and 1250 becomes 312, fractions dropped. Text and percentage use the full
    // counts. In the last case, a hundred times the count no longer fits 32 bits.
    struct Case {
        std::uint32_t total, current;
        std::string range, message, position;
    } cases[] = {
        {2500, 1250, "range 0 625", "message 0 Импорт стрелок: 50% (1250 из 2500)", "position 0 312"},
        {1000, 420, "range 0 1000", "message 0 Импорт стрелок: 42% (420 из 1000)", "position 0 420"},
        {1001, 1001, "range 0 500", "message 0 Импорт стрелок: 100% (1001 из 1001)", "position 0 500"},
        {1, 0, "range 0 1", "message 0 Импорт стрелок: 0% (0 из 1)", "position 0 0"},
        // Beyond 42 million rows the percentage still holds.
        {50000000, 49999999, "range 0 762", "message 0 Импорт стрелок: 99% (49999999 из 50000000)",
         "position 0 762"},
    };
    for (const auto& c : cases) {
        implibtest::ProgressLog window;
        // Each case needs a new poller and window, because the range is sent only by the first
        // poll that has a total.
        VWorkerProgress poll(context_, window, L"Импорт стрелок: ", VProgressForm::Counts);
        Counters(0, c.total);
        poll.Poll();
        EXPECT_EQ(window.Calls(), std::vector<std::string>{c.range}) << "the first poll shows no message";
        Counters(c.current, c.total);
        poll.Poll();
        EXPECT_EQ(window.Calls(), (std::vector<std::string>{c.range, c.message, c.position})) << c.total;
    }
}

TEST_F(WorkerProgress, NoRowsNoRange) {
    VWorkerProgress poll(context_, window_, L"Импорт RFID-меток: ", VProgressForm::Counts);
    Counters(0, 0);
    poll.Poll();
    poll.Poll();
    EXPECT_TRUE(window_.Calls().empty()) << "line 0 keeps the preparing text";
    // Once a total appears, that poll counts as the first: it sends the range and no message.
    Counters(0, 3);
    poll.Poll();
    EXPECT_EQ(window_.Calls(), std::vector<std::string>{"range 0 3"});
}

TEST_F(WorkerProgress, LevelNormsShowTheirTextAlone) {
    VWorkerProgress poll(context_, window_, L"Импорт норм уровня", VProgressForm::TextOnly);
    Counters(0, 2500);
    poll.Poll();
    // 2500 was halved twice, so 800 becomes position 200; the text carries no counts.
    Counters(800, 2500);
    poll.Poll();
    EXPECT_EQ(window_.Calls(),
              (std::vector<std::string>{"range 0 625", "message 0 Импорт норм уровня", "position 0 200"}));
}

TEST_F(WorkerProgress, ParkPhasesRestartTheRange) {
    // The caption is empty because in this form the text comes from the phase number.
    VWorkerProgress poll(context_, window_, L"", VProgressForm::Phases);
    Counters(0, 40);
    poll.Poll();
    Counters(10, 40);
    poll.Poll();
    // The worker moves to its next phase with new counters.
    context_.m_parkPhase = 2;
    context_.m_phaseRestart = 1;
    Counters(0, 3000);
    poll.Poll();
    EXPECT_EQ(context_.m_phaseRestart, 0) << "the driver takes the restart back";
    // This poll and the one before it yield a single call between them, the new range: 3000 halved
    // twice is 750.
    poll.Poll();
    Counters(1500, 3000);
    poll.Poll();
    // An unknown phase gets a fallback caption. Without a restart the range stays, and the same
    // counts are shown again.
    context_.m_parkPhase = 9;
    poll.Poll();
    EXPECT_EQ(window_.Calls(), (std::vector<std::string>{
                                   "range 0 40",
                                   "message 0 Импорт парков: 25% (10 из 40)",
                                   "position 0 10",
                                   "range 0 750",
                                   "message 0 Импорт парков (стрелки): 50% (1500 из 3000)",
                                   "position 0 375",
                                   "message 0 Импорт парков (неизвестная фаза): 50% (1500 из 3000)",
                                   "position 0 375",
                               }));
}

}  // namespace
