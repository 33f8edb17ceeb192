// The start handshake between the driver and a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuiworkerprogress.h"
#include "implib/ekasui/ekasuiworkerprotocol.h"
#include "implib/progresslog.h"

namespace {

std::atomic<int> g_bodies{0};

// A worker of 2500 rows that the driver sees run: the counters move while the
// driver polls.
void CountingWorker(VEKASUIImportContext* context) {
    if (EnterWorker(*context)) {
        ++g_bodies;
        {
            std::lock_guard<std::mutex> lock(context->m_counterMutex);
            context->m_totalRows = 2500;
        }
        for (int row = 0; row < 2500; ++row) {
            {
                std::lock_guard<std::mutex> lock(context->m_counterMutex);
                ++context->m_processedRows;
            }
            if (row % 250 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    LeaveWorker(*context);
}

// A thread slow to report, as on a busy machine: it reaches its gate only
// once the driver has waited twice as many start-wait steps as it once
// allowed (200), as the test's capture of the log shows.
std::atomic<bool> g_waitedFor{false};
const dbtest::LogCapture* g_protocolLog = nullptr;
void SlowWorker(VEKASUIImportContext* context) {
    g_waitedFor = implibtest::WaitForStartWaits(*g_protocolLog, 400);
    if (EnterWorker(*context)) ++g_bodies;
    LeaveWorker(*context);
}

// Returns without ever reporting that it runs.
void SilentWorker(VEKASUIImportContext*) { ++g_bodies; }

class WorkerProtocol : public testing::Test {
protected:
    void SetUp() override {
        g_bodies = 0;
        context_.m_startWaitInterval = std::chrono::milliseconds(1);
        context_.m_pollInterval = std::chrono::milliseconds(1);
        // Left over from an earlier worker: the driver resets them.
        context_.m_startGate = true;
        context_.m_workerRunning = true;
        context_.m_processedRows = 7;
    }
    VEKASUIImportContext context_{std::make_shared<VIBDatabase>(), nullptr, L"", L""};
    implibtest::ProgressLog window_;
};

TEST_F(WorkerProtocol, TheDriverOpensTheGateShowsProgressAndJoins) {
    VWorkerProgress poll(context_, window_, L"Импорт RFID-меток: ", VProgressForm::Counts);
    EXPECT_EQ(RunWorkerThread(context_, CountingWorker, poll), VWorkerOutcome::Ran);
    EXPECT_EQ(g_bodies, 1);
    EXPECT_FALSE(context_.m_workerRunning) << "joined after the worker left";
    EXPECT_EQ(context_.m_processedRows, 2500u);
    ASSERT_FALSE(window_.Calls().empty());
    EXPECT_EQ(window_.Calls().front(), "range 0 625");
}

// With waits of a day, one that ran out would hold the run past the test
// runner's time limit.
TEST_F(WorkerProtocol, EachSideWakesTheOtherInsteadOfItsWaitRunningOut) {
    context_.m_startWaitInterval = context_.m_pollInterval = std::chrono::hours(24);
    VWorkerProgress poll(context_, window_, L"Импорт RFID-меток: ", VProgressForm::Counts);
    EXPECT_EQ(RunWorkerThread(context_, CountingWorker, poll), VWorkerOutcome::Ran);
    EXPECT_EQ(g_bodies, 1);
    EXPECT_FALSE(context_.m_workerRunning);
}

// A thread alive but not yet reporting is never given up, however many
// start-wait steps pass.
TEST_F(WorkerProtocol, AWorkerSlowToReportIsWaitedFor) {
    g_waitedFor = false;
    dbtest::LogCapture log;
    g_protocolLog = &log;
    VWorkerProgress poll(context_, window_, L"Импорт RFID-меток: ", VProgressForm::Counts);
    EXPECT_EQ(RunWorkerThread(context_, SlowWorker, poll), VWorkerOutcome::Ran);
    EXPECT_TRUE(g_waitedFor) << "the driver gave the worker up";
    EXPECT_EQ(g_bodies, 1);
    EXPECT_EQ(log.Lines(1), std::vector<std::wstring>{});
    const auto waits = log.Lines(4);
    ASSERT_GE(waits.size(), 400u);
    EXPECT_EQ(waits.front().rfind(L"WAITING FOR THE THREAD... : 0 (", 0), 0u) << waits.front();
    EXPECT_EQ(waits[399].rfind(L"WAITING FOR THE THREAD... : 399 (", 0), 0u) << waits[399];
    EXPECT_NE(waits.front().find(L"workerprotocol.cpp:"), std::wstring::npos) << waits.front();
}

// A worker function that returns without reporting ends the wait at once,
// with a day's start-wait step too, and is told as ended before it started.
TEST_F(WorkerProtocol, AWorkerThatReturnsWithoutReportingIsToldAndJoined) {
    context_.m_startWaitInterval = context_.m_pollInterval = std::chrono::hours(24);
    dbtest::LogCapture log;
    VWorkerProgress poll(context_, window_, L"Импорт RFID-меток: ", VProgressForm::Counts);
    EXPECT_EQ(RunWorkerThread(context_, SilentWorker, poll), VWorkerOutcome::EndedBeforeStart);
    EXPECT_EQ(g_bodies, 1) << "joined";
    EXPECT_FALSE(context_.m_workerRunning);
    EXPECT_TRUE(window_.Calls().empty());
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{L"Поточная функция импорта остановлена при попытке запуска",
                                                       L"Не удалось запустить поточную функцию импорта"}));
}

}  // namespace
